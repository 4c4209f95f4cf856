/*
 * Keeps one child process alive, driven by process signals and scheduler timers. A launch first
 * lets the reaper deal with an earlier instance and then spawns the process; an unrequested exit
 * leads to handleTermination, which schedules another launch after a delay or gives up once too
 * many exits follow each other. Stopping must defeat both halves: m_token cancels a launch still
 * waiting for the reaper, and m_stopRequested or the stopped status keeps the exit from being
 * counted. A null m_process means that no child is held, so code that can run after an exit has to
 * test it.
 */
#include "services/DaemonSupervisor.h"

#include "core/SafeLogFile.h"
#include "engines/CompanionLocator.h"
#include "services/ServiceLog.h"
#include "services/StaleServiceReaper.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zarvo {

namespace {

void makeLogFolder(const QString &logFile)
{
    (void)QDir().mkpath(QFileInfo(logFile).path());
}

} // namespace

DaemonSupervisor::DaemonSupervisor(
    Config config, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_scheduler(scheduler)
{
    StaleServiceReaper::Config reaper;
    reaper.pidFile = m_config.pidFile;
    reaper.socketFile = m_config.socketFile;
    // The default matcher captures its own copy of the binary name, so it does not depend on
    // m_config.
    reaper.isService
        = m_config.isService ? m_config.isService : [name = m_config.binaryName](const QStringList &args) {
              return StaleServiceReaper::hasArgumentNamed(args, name);
          };
    // The reaper runs before this launch's log is open (and on the first launch no log is open at
    // all), so its lines go straight to the file.
    reaper.logLine = [this](const QString &text) {
        makeLogFolder(m_config.logFile);
        (void)SafeLogFile::append(ServiceLog::line(m_scheduler.now(), text), m_config.logFile);
    };
    m_reaper = std::make_unique<StaleServiceReaper>(std::move(reaper), scheduler, processes);
}

DaemonSupervisor::~DaemonSupervisor()
{
    if (m_process) {
        // Its last signals must not reach a supervisor half gone.
        m_process->disconnect(this);
        // Deleted here and not left to the QObject parent, which would do it only after the
        // members are gone. Destroying a QProcess also kills a child that still runs.
        delete m_process;
    }
}

std::optional<qint64> DaemonSupervisor::processId() const
{
    if (!isProcessRunning())
        return std::nullopt;
    return m_process->processId();
}

// A child in the Starting state counts as not running, so stop has to treat that state separately.
bool DaemonSupervisor::isProcessRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

std::optional<QString> DaemonSupervisor::resolveDaemonBinary() const
{
    // The path as found, links not resolved: the service is known by its file name.
    return CompanionLocator::locate(
        { m_config.binaryName, {} }, QDir(m_config.companionFolder).absolutePath());
}

void DaemonSupervisor::start()
{
    if (suppressed()) {
        setStatus(DaemonStatus::stopped());
        setLastError(m_config.suppressedError);
        return;
    }
    // A start during a backoff replaces the timed relaunch, so the service is launched at once and
    // not a second time when the timer fires.
    cancelRespawn();
    // m_launching covers the time between launch and onStarted, when the status still shows the
    // previous case and could not prevent a second launch.
    if (m_launching || m_status.kind == DaemonStatus::Kind::running
        || m_status.kind == DaemonStatus::Kind::starting)
        return;
    // Only an explicit start clears the count here; a timed relaunch calls launch directly and
    // keeps it, or the crash limit would never be reached.
    m_consecutiveCrashes = 0;
    setLastError(std::nullopt);
    launch();
}

void DaemonSupervisor::launch()
{
    // Tested again because the respawn timer comes here without passing through start, and the
    // switch may have changed during the delay.
    if (suppressed()) {
        setStatus(DaemonStatus::stopped());
        return;
    }
    const std::optional<QString> executable = resolveDaemonBinary();
    const auto systemLog = [this](const QString &text) {
        if (m_config.systemLog)
            m_config.systemLog(QStringLiteral("[%1] %2").arg(m_config.systemLogTag, text));
    };
    if (!executable) {
        setStatus(DaemonStatus::idle());
        setLastError(QStringLiteral("could not locate %1 binary").arg(m_config.binaryName));
        systemLog(QStringLiteral("launch aborted: could not locate %1 under %2")
                      .arg(m_config.binaryName, QDir(m_config.companionFolder).absolutePath()));
        return;
    }
    systemLog(QStringLiteral("launching ") + *executable);
    m_launching = true;
    // Remembers which launch this is: if the token is 4 now and a stop makes it 5 while the reaper
    // works, the callback finds a mismatch and spawns nothing.
    const quint64 token = m_token;
    m_reaper->reap([this, token, path = *executable] {
        if (token == m_token)
            spawn(path);
    });
}

void DaemonSupervisor::spawn(const QString &executable)
{
    makeLogFolder(m_config.logFile);
    // Rotation comes before the open, or the new handle could stay attached to the file that was
    // rotated away.
    ServiceLog::rotateIfNeeded(m_config.logFile);
    // Replaces (and so closes) the previous launch's log; a refused open drops the output.
    m_log = SafeLogFile::openForAppending(m_config.logFile);

    auto *process = new QProcess(this);
    process->setProgram(executable);
    process->setArguments({});
    // A service that reads its input gets end-of-file at once instead of waiting on a pipe nobody
    // writes to.
    process->setStandardInputFile(QProcess::nullDevice());
    connect(
        process, &QProcess::readyReadStandardOutput, this, [this] { writeOutput(QProcess::StandardOutput); });
    connect(
        process, &QProcess::readyReadStandardError, this, [this] { writeOutput(QProcess::StandardError); });
    connect(process, &QProcess::started, this, &DaemonSupervisor::onStarted);
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished and handled there; a failed
        // start never emits finished. The pointer comparison ignores signals from a process that
        // is no longer the current one.
        if (error == QProcess::FailedToStart && process == m_process)
            onStartFailed(process->errorString());
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (process == m_process)
            handleTermination(exitCode, status == QProcess::NormalExit ? 1 : 2);
    });
    // Set before start, because a failure can be signalled from inside that call and the handlers
    // compare against m_process.
    m_process = process;
    process->start();
}

void DaemonSupervisor::onStarted()
{
    m_launching = false;
    m_lastStartMs = m_scheduler.elapsedMs();
    // The process exists but is not yet known to work; confirmRunning makes the step to running.
    setStatus(DaemonStatus::starting());
    emit started(m_process ? m_process->processId() : 0);
}

// A failed start is neither counted as a crash nor retried; the status returns to idle until
// something calls start.
void DaemonSupervisor::onStartFailed(const QString &description)
{
    m_launching = false;
    m_process->disconnect(this);
    // Deletion is deferred because this runs inside one of the process's own signals.
    m_process->deleteLater();
    m_process = nullptr;
    setLastError(QStringLiteral("failed to launch daemon: ") + description);
    setStatus(DaemonStatus::idle());
    if (m_config.systemLog)
        m_config.systemLog(
            QStringLiteral("[%1] proc.run() failed: %2").arg(m_config.systemLogTag, description));
}

void DaemonSupervisor::writeOutput(QProcess::ProcessChannel channel)
{
    if (!m_process)
        return;
    // Read before the log is tested, so the pipe buffers are emptied even when no log is open.
    const QByteArray bytes = channel == QProcess::StandardOutput ? m_process->readAllStandardOutput()
                                                                 : m_process->readAllStandardError();
    if (bytes.isEmpty() || !m_log)
        return;
    (void)writeAll(m_log->get(), bytes);
}

void DaemonSupervisor::handleTermination(int exitStatus, int reason)
{
    // Collects the last output while m_process is still set; once it is dropped, that text would
    // be lost.
    writeOutput(QProcess::StandardOutput);
    writeOutput(QProcess::StandardError);
    m_process->disconnect(this);
    m_process->deleteLater();
    m_process = nullptr;
    // Emitted before the stop test, so listeners also hear of exits that were requested.
    emit processEnded();

    if (m_status.kind == DaemonStatus::Kind::stopped || m_stopRequested)
        return;
    const qint64 now = m_scheduler.elapsedMs();
    // A long enough run clears the count before the increment, so the exit that ends it counts as
    // crash 1 and gets the shortest place in the delay table.
    if (m_lastStartMs && now - *m_lastStartMs >= kStableRunMs)
        m_consecutiveCrashes = 0;
    ++m_consecutiveCrashes;
    const qint64 ranFor = m_lastStartMs ? (now - *m_lastStartMs) / 1000 : 0;
    appendLogLine(QStringLiteral("[daemon] exited status=%1 reason=%2 ranFor=%3s consecutiveCrashes=%4")
                      .arg(exitStatus)
                      .arg(reason)
                      .arg(ranFor)
                      .arg(m_consecutiveCrashes));
    if (m_consecutiveCrashes >= kMaxConsecutiveCrashes) {
        setLastError(m_config.crashLoopError ? m_config.crashLoopError(m_consecutiveCrashes) : QString());
        setStatus(DaemonStatus::crashLooping(m_consecutiveCrashes));
        return;
    }
    // Crash 1 takes entry 0, crash 2 entry 1, and later ones repeat the last entry. The count is
    // at least 1 here, so the subtraction cannot go below zero.
    const int delay
        = kBackoffSeconds[std::min<std::size_t>(kBackoffSeconds.size() - 1, m_consecutiveCrashes - 1)];
    setStatus(DaemonStatus::backingOff(delay, m_consecutiveCrashes));
    m_pendingRespawn = m_scheduler.schedule(qint64(delay) * 1000, this, [this] {
        // The timer has fired, so its handle is dropped before anything could try to cancel it.
        m_pendingRespawn = {};
        const DaemonStatus::Kind kind = m_status.kind;
        if (kind == DaemonStatus::Kind::running || kind == DaemonStatus::Kind::starting
            || kind == DaemonStatus::Kind::stopped || m_launching)
            return;
        launch();
    });
}

void DaemonSupervisor::appendLogLine(const QString &text)
{
    if (m_log)
        (void)writeAll(m_log->get(), ServiceLog::line(m_scheduler.now(), text));
}

// A given pid must match the child held here, so an answer from another instance does not mark
// this one as running. Without a pid, a live child in the starting state is enough.
void DaemonSupervisor::confirmRunning(std::optional<qint64> pid)
{
    if (m_status.kind == DaemonStatus::Kind::starting && isProcessRunning()
        && (!pid || *pid == m_process->processId()))
        setStatus(DaemonStatus::running(qint32(m_process->processId())));
}

void DaemonSupervisor::reapStaleInstance(std::function<void()> done)
{
    m_reaper->reap(std::move(done));
}

void DaemonSupervisor::cancelRespawn()
{
    if (m_pendingRespawn.isValid())
        m_scheduler.cancel(m_pendingRespawn);
    m_pendingRespawn = {};
}

void DaemonSupervisor::abandonLaunch()
{
    ++m_token;
    m_launching = false;
}

void DaemonSupervisor::stop(std::function<void()> done)
{
    cancelRespawn();
    emit stopping();
    abandonLaunch();
    if (m_process && m_process->state() != QProcess::Running) {
        // Still being started: it cannot be signalled yet, so it goes without a grace period.
        m_process->disconnect(this);
        m_process->kill();
        m_process->deleteLater();
        m_process = nullptr;
    }
    if (!isProcessRunning())
        return finishStop(m_token, std::move(done));
    // The status stays as it was during the grace period, so this flag is what tells
    // handleTermination that the exit was asked for.
    m_stopRequested = true;
    m_process->terminate();
    const qint64 deadline = m_scheduler.elapsedMs() + kStopGraceMs;
    const quint64 token = m_token;
    m_scheduler.schedule(kStopPollMs, this, [this, token, deadline, done = std::move(done)]() mutable {
        pollStop(token, deadline, std::move(done));
    });
}

void DaemonSupervisor::pollStop(quint64 token, qint64 deadlineMs, std::function<void()> done)
{
    if (!isProcessRunning())
        return finishStop(token, std::move(done));
    // The deadline is a fixed point in time handed from poll to poll, so repeated polling does not
    // lengthen the grace period.
    if (m_scheduler.elapsedMs() < deadlineMs) {
        m_scheduler.schedule(kStopPollMs, this, [this, token, deadlineMs, done = std::move(done)]() mutable {
            pollStop(token, deadlineMs, std::move(done));
        });
        return;
    }
    m_process->kill();
    m_scheduler.schedule(kAfterKillMs, this,
        [this, token, done = std::move(done)]() mutable { finishStop(token, std::move(done)); });
}

void DaemonSupervisor::finishStop(quint64, std::function<void()> done)
{
    m_stopRequested = false;
    // From here the stopped status takes over from the cleared flag, so an exit reported late is
    // still not counted as a crash.
    setStatus(DaemonStatus::stopped());
    if (done)
        done();
}

void DaemonSupervisor::stopBlocking()
{
    cancelRespawn();
    emit stopping();
    abandonLaunch();
    // Stopped before the wait, so the exit it brings is not counted and writes no line.
    setStatus(DaemonStatus::stopped());
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // The finished signal can arrive during the wait and make handleTermination clear
        // m_process, hence the second test of the pointer before the kill.
        if (!m_process->waitForFinished(kQuitGraceMs) && m_process) {
            m_process->kill();
            (void)m_process->waitForFinished(kQuitAfterKillMs);
        }
    }
    setStatus(DaemonStatus::stopped());
}

// The new value is stored before the signal, so listeners read the current status, and equal
// values emit nothing.
void DaemonSupervisor::setStatus(const DaemonStatus &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void DaemonSupervisor::setLastError(std::optional<QString> error)
{
    if (error == m_lastError)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

} // namespace zarvo
