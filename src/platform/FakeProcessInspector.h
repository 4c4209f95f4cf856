#pragma once

#include "platform/ProcessInspector.h"

#include <QHash>

namespace zarvo {

// A table of pretend processes for tests. A pid that is not in the table is absent.
class FakeProcessInspector final : public ProcessInspector {
public:
    struct Process {
        QStringList arguments;
        QString executablePath;
        ProcessPresence presence = ProcessPresence::Signalable;
    };

    void add(pid_t pid, Process process) { m_table.insert(pid, std::move(process)); }
    // A process of another user; by default every process is the test user's.
    void setOwner(pid_t pid, uid_t uid) { m_owners.insert(pid, uid); }
    void remove(pid_t pid) { m_table.remove(pid); }
    void clear() { m_table.clear(); }

    [[nodiscard]] ProcessPresence presence(pid_t pid) const override;
    [[nodiscard]] std::optional<QStringList> commandLine(pid_t pid) const override;
    [[nodiscard]] std::optional<QString> executablePath(pid_t pid) const override;
    [[nodiscard]] std::optional<uid_t> ownerUid(pid_t pid) const override;

private:
    QHash<pid_t, Process> m_table;
    QHash<pid_t, uid_t> m_owners;
};

} // namespace zarvo
