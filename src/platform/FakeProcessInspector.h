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
        // Nothing stands for the user running the tests.
        std::optional<uid_t> uid;
    };

    void add(pid_t pid, Process process) { m_table.insert(pid, std::move(process)); }
    void remove(pid_t pid) { m_table.remove(pid); }
    void clear() { m_table.clear(); }

    [[nodiscard]] ProcessPresence presence(pid_t pid) const override;
    [[nodiscard]] std::optional<QStringList> commandLine(pid_t pid) const override;
    [[nodiscard]] std::optional<QString> executablePath(pid_t pid) const override;
    [[nodiscard]] std::optional<uid_t> ownerUid(pid_t pid) const override;

private:
    QHash<pid_t, Process> m_table;
};

} // namespace zarvo
