#pragma once

#include "core/Scheduler.h"
#include "core/UniqueFd.h"
#include "services/DaemonStatus.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class ProcessInspector;
class StaleServiceReaper;

// Keeps one companion service running as a child process of the application; the iMessage and
// the WhatsApp service controllers each own one and add what is theirs (texts, how a start is
// confirmed, polls of their own).
//
// A launch finds the executable as the companion engines are found (CompanionLocator: the
// companion folder, then beside it the installed layout's libexec/zarvo and the folder above),
// clears a stale instance named by the service's pid file (StaleServiceReaper), rotates the
// service log, and starts the program with no arguments and the application's environment; its
// standard output and standard error are appended to the log unchanged. Every exit that was not
// asked for counts: relaunches come after 1, 2, 4, 8, 16, 32, 60 s, and the fifth exit in a row (a
// run of 30 s or more starts the count again) gives up with crashLooping. stop() sends SIGTERM and
// SIGKILL after 5 s, on timers; stopBlocking(), for quit, waits up to 2 s on the spot.
//
// A start counts as confirmed only when the owner calls confirmRunning() while the status is
// still `starting` and the process still runs: the owner decides when (after a delay, once a
// socket appears, ...), on the started() signal. Main thread only; every timer is on the given
// Scheduler, so tests run on virtual time (process exits themselves arrive through the event loop).
class DaemonSupervisor : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString binaryName; // "orrin-drafts-daemon"
        // The folder looked in first; then CompanionLocator's folders beside it.
        QString companionFolder;
        QString pidFile;
        QString socketFile;
        QString logFile; // its folder is created (with parents) at each launch
        // lastError when start() is refused by the kill switch.
        QString suppressedError;
        // lastError after the given number of exits in a row.
        std::function<QString(int consecutiveCrashes)> crashLoopError;
        // Identity test of the process named by the pid file; none means "an argument whose file
        // name is exactly binaryName".
        std::function<bool(const QStringList &arguments)> isService;
        // System-log lines of a launch ("launching", "launch aborted", "proc.run() failed");
        // none writes none.
        std::function<void(const QString &line)> systemLog;
        QString systemLogTag; // "imessage-daemon" gives "[imessage-daemon] launching <path>"
    };

    static constexpr int kMaxConsecutiveCrashes = 5;
    static constexpr qint64 kStableRunMs = 30'000;
    static constexpr std::array<int, 7> kBackoffSeconds { 1, 2, 4, 8, 16, 32, 60 };
    static constexpr qint64 kStopGraceMs = 5000;
    static constexpr qint64 kStopPollMs = 100;
    static constexpr qint64 kAfterKillMs = 200;
    static constexpr int kQuitGraceMs = 2000;
    static constexpr int kQuitAfterKillMs = 100;

    DaemonSupervisor(
        Config config, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent = nullptr);
    ~DaemonSupervisor() override;

    // Begins or resumes supervision: refused (stopped, with suppressedError) while the kill switch
    // holds; a scheduled relaunch is cancelled; nothing more while a launch is under way or the
    // service is starting or running; else the crash count goes back to 0, lastError is cleared
    // and the service is launched.
    void start();
    // Ends supervision and terminates the service; `done` runs once the status is `stopped`
    // (at once when no process runs). An exit during the wait is not counted as a crash.
    void stop(std::function<void()> done = {});
    // The same at quit, blocking up to about 2.1 s; no exit line is written for it.
    void stopBlocking();

    // Asked before every start and relaunch; true keeps the service down.
    void setSuppressedCheck(std::function<bool()> suppressed) { m_suppressed = std::move(suppressed); }

    // `starting` becomes running(pid) when the process still runs (and, with `pid`, is that
    // process, not one started since); otherwise nothing changes.
    void confirmRunning(std::optional<qint64> pid = std::nullopt);

    // One pass of the stale-instance reaper on its own (the WhatsApp service's reset uses it).
    void reapStaleInstance(std::function<void()> done);

    [[nodiscard]] DaemonStatus status() const { return m_status; }
    [[nodiscard]] std::optional<QString> lastError() const { return m_lastError; }
    [[nodiscard]] int consecutiveCrashes() const { return m_consecutiveCrashes; }
    // The running child's id, or nothing.
    [[nodiscard]] std::optional<qint64> processId() const;
    [[nodiscard]] bool isProcessRunning() const;
    [[nodiscard]] const Config &config() const { return m_config; }

    // The executable a launch would start now: the first executable file named binaryName in
    // CompanionLocator::searchFolders(companionFolder), that is the companion folder,
    // <its parent>/libexec/zarvo and its parent.
    [[nodiscard]] std::optional<QString> resolveDaemonBinary() const;

    // Appends a "[<UTC time>] <text>" line to the open service log; dropped without one.
    void appendLogLine(const QString &text);

    // The owner's own text under the status (e.g. why a start is not confirmed yet).
    void setLastError(std::optional<QString> error);

signals:
    void statusChanged();
    void lastErrorChanged();
    // A process was started; the owner confirms it with confirmRunning() when it sees fit.
    void started(qint64 pid);
    // A started process has ended and its handles are gone; before the exit is counted.
    void processEnded();
    // stop() or stopBlocking() begins, after the relaunch was cancelled and before any signal.
    void stopping();

private:
    void launch();
    void spawn(const QString &executable);
    void onStarted();
    void onStartFailed(const QString &description);
    void handleTermination(int exitStatus, int reason);
    void writeOutput(QProcess::ProcessChannel channel);
    void cancelRespawn();
    void abandonLaunch();
    void pollStop(quint64 token, qint64 deadlineMs, std::function<void()> done);
    void finishStop(quint64 token, std::function<void()> done);
    void setStatus(const DaemonStatus &status);
    [[nodiscard]] bool suppressed() const { return m_suppressed && m_suppressed(); }

    Config m_config;
    Scheduler &m_scheduler;
    std::unique_ptr<StaleServiceReaper> m_reaper;
    std::function<bool()> m_suppressed;

    DaemonStatus m_status;
    std::optional<QString> m_lastError;
    int m_consecutiveCrashes = 0;
    std::optional<qint64> m_lastStartMs;
    TimerId m_pendingRespawn;
    QProcess *m_process = nullptr;
    std::optional<UniqueFd> m_log;
    // A launch between its start and the process's start (reaping, exec): a start() then waits.
    bool m_launching = false;
    // Bumped by every stop and start so that a launch or stop wait of before drops out.
    quint64 m_token = 0;
    bool m_stopRequested = false;
};

} // namespace zarvo
