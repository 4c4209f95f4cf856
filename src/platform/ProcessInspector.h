#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace zarvo {

// What a process probe found out about one process id.
enum class ProcessPresence {
    Absent, // no such process, or the id cannot name one (0 or below)
    Signalable, // the process exists and this user may signal it
    NotPermitted, // the process exists but belongs to someone this user may not signal
};

// Read-only questions about other processes: whether a process id is alive, and what it was
// started as. The answers are snapshots; a process may end right after a probe.
class ProcessInspector {
public:
    virtual ~ProcessInspector() = default;

    // Whether the id names an existing process and whether it could be signalled. Ids below
    // 1 are never probed (a signal to 0 or -1 would reach whole process groups) and are
    // reported absent.
    [[nodiscard]] virtual ProcessPresence presence(pid_t pid) const = 0;

    // The process's arguments as it was started (argv[0] first), or nothing when the process
    // does not exist or its arguments cannot be read. A process without arguments (a kernel
    // thread, or a zombie) gives an empty list.
    [[nodiscard]] virtual std::optional<QStringList> commandLine(pid_t pid) const = 0;

    // The absolute path of the file the process runs, or nothing when it cannot be read
    // (no such process, or one of another user). When that file has since been removed or
    // replaced, the kernel reports the old path followed by " (deleted)"; it is kept as is.
    [[nodiscard]] virtual std::optional<QString> executablePath(pid_t pid) const = 0;

    // The user id the process runs as, or nothing when the process does not exist.
    [[nodiscard]] virtual std::optional<uid_t> ownerUid(pid_t pid) const = 0;

    // True for a process that exists, whether or not it may be signalled.
    [[nodiscard]] bool isAlive(pid_t pid) const { return presence(pid) != ProcessPresence::Absent; }

    // True for a process that exists and may be signalled by this user.
    [[nodiscard]] bool isSignalable(pid_t pid) const { return presence(pid) == ProcessPresence::Signalable; }

    // The arguments joined by single spaces, the way a process listing prints a command
    // line; nothing when the process does not exist or has no arguments.
    [[nodiscard]] std::optional<QString> commandLineText(pid_t pid) const
    {
        const auto args = commandLine(pid);
        if (!args || args->isEmpty())
            return std::nullopt;
        return args->join(QLatin1Char(' '));
    }
};

} // namespace zarvo
