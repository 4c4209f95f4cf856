#pragma once

#include "core/Scheduler.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zarvo {

class ProcessInspector;

// Clears an instance of a companion service left running by an earlier run of the application,
// as named by the pid file the service writes, before a new one is launched.
//
// The recorded process is signalled only when it runs as this user and its arguments pass the
// service's identity test, and only through a process descriptor (pidfd) opened before those
// checks: a process id reused by an unrelated program after the checks is never hit. SIGTERM
// first; SIGKILL when it is still alive 2 s later; then the pid file and the socket are deleted.
// Every wait is a timer on the Scheduler, never a block. A pid file that is missing, unreadable
// or does not name a verified live service leaves both files and every process alone.
class StaleServiceReaper : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString pidFile;
        QString socketFile;
        // The identity test of the recorded process's arguments (argv[0] first).
        std::function<bool(const QStringList &arguments)> isService;
        // Receives "[controller] ..." lines for the service log.
        std::function<void(const QString &line)> logLine;
    };

    static constexpr qint64 kTermGraceMs = 2000;
    static constexpr qint64 kPollMs = 100;
    static constexpr qint64 kAfterKillMs = 200;

    StaleServiceReaper(
        Config config, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent = nullptr);
    ~StaleServiceReaper() override;

    // Runs one reaping pass and then calls done (also when there was nothing to do, and then
    // before returning). A pass already running is abandoned (its done is never called): its
    // descriptor is closed and no further signal is sent by it.
    void reap(std::function<void()> done);

    // The process id the pid file names: decimal text between spaces and line breaks, an optional
    // sign; nothing for a missing, oversized or unparsable file.
    [[nodiscard]] static std::optional<qint32> readPidFile(const QString &path);

    // True when one argument's file name (the text after its last "/") is exactly `name`.
    [[nodiscard]] static bool hasArgumentNamed(const QStringList &arguments, const QString &name);

private:
    void poll(quint64 pass, qint64 deadlineMs);
    void finish(quint64 pass);
    void closeDescriptor();

    Config m_config;
    Scheduler &m_scheduler;
    const ProcessInspector &m_processes;
    quint64 m_pass = 0;
    int m_pidfd = -1;
    qint32 m_pid = 0;
    std::function<void()> m_done;
};

} // namespace zarvo
