#pragma once

#include "platform/ProcessInspector.h"

namespace zarvo {

// Answers from the kernel: a null signal for presence, /proc/<pid>/cmdline for the arguments
// and /proc/<pid>/exe for the executable, the owner of /proc/<pid> for the user. The proc root is
// configurable for tests.
class ProcfsProcessInspector final : public ProcessInspector {
public:
    explicit ProcfsProcessInspector(QString procRoot = QStringLiteral("/proc"));

    [[nodiscard]] ProcessPresence presence(pid_t pid) const override;
    [[nodiscard]] std::optional<QStringList> commandLine(pid_t pid) const override;
    [[nodiscard]] std::optional<QString> executablePath(pid_t pid) const override;
    // The owner of /proc/<pid>, which the kernel keeps equal to the process's effective user.
    [[nodiscard]] std::optional<uid_t> ownerUid(pid_t pid) const override;

    // Splits the NUL-separated contents of a cmdline file into arguments. A trailing NUL
    // ends the last argument; a process that rewrote its arguments into one string with
    // spaces gives that one string.
    static QStringList splitCommandLine(const QByteArray &raw);

private:
    QString m_procRoot;
};

} // namespace zarvo
