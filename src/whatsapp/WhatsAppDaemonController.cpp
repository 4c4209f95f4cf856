/*
 * Turns the supervisor's process events into a confirmed service and a polled connection state.
 * After a start, checkSocket watches for the socket file; once it is there and the service is
 * confirmed, the poll begins, reading the marker and asking the service on a pool thread and
 * applying the answer back here. The counters m_wait and m_poll tie delayed callbacks to the run
 * that scheduled them, and a callback holding an older number does nothing. Status and error
 * changes also reach the nested control view and the published availability text.
 */
#include "whatsapp/WhatsAppDaemonController.h"

#include "whatsapp/WhatsAppServiceAvailability.h"

#include "core/Scheduler.h"
#include "platform/ProcessInspector.h"
#include "services/StaleServiceReaper.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

// Uses lstat, so a symbolic link counts as present even when its target is gone. Any error, not
// only a missing file, reads as absent.
bool entryExists(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// One pass of the connection-state poll, as read on the thread pool.
struct PollResult {
    std::optional<WhatsAppRecoveryState> marker;
    // Empty when the service was not running as the pass began, so no call was made. A call that
    // failed is present but carries no value.
    std::optional<WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::ConnectionStatus>> connection;
};

} // namespace

// Adapts the controller to the service interface. It keeps a bare reference, which holds because
// the controller owns this object through m_control.
class WhatsAppDaemonController::Control final : public WhatsAppServiceControl {
public:
    explicit Control(WhatsAppDaemonController &owner)
        : m_owner(owner)
    {
    }

    Status status() const override
    {
        // There is no default label, so a compiler that checks enum switches can point out a kind
        // left unmapped.
        switch (m_owner.status().kind) {
        case DaemonStatus::Kind::running:
            return Status::Running;
        case DaemonStatus::Kind::backingOff:
            return Status::BackingOff;
        case DaemonStatus::Kind::crashLooping:
            return Status::CrashLooping;
        case DaemonStatus::Kind::idle:
            return Status::Idle;
        case DaemonStatus::Kind::starting:
            return Status::Starting;
        case DaemonStatus::Kind::stopped:
            return Status::Stopped;
        }
        return Status::Idle;
    }
    void start() override { m_owner.start(); }
    QString notRunningReason() const override { return m_owner.notRunningReason(); }
    void stopAndConfirmDead(std::function<void(bool)> done) override { m_owner.stopAndConfirmDead(std::move(done)); }
    void setBaileysState(std::optional<QString> state) override { m_owner.setBaileysState(std::move(state)); }
    void setRecoveryState(std::optional<WhatsAppRecoveryState> state) override
    {
        m_owner.setRecoveryState(std::move(state));
    }

private:
    WhatsAppDaemonController &m_owner;
};

DaemonSupervisor::Config WhatsAppDaemonController::config(const Options &options)
{
    const QDir state(QDir(options.home).filePath(QStringLiteral(".pelta-mcp")));
    DaemonSupervisor::Config config;
    config.binaryName = QString::fromLatin1(kBinaryName);
    config.companionFolder = options.companionFolder;
    config.pidFile = state.filePath(QStringLiteral("daemon.pid"));
    config.socketFile = state.filePath(QStringLiteral("daemon.sock"));
    config.logFile = QDir(options.home).filePath(QStringLiteral(".orrin-mcp/logs/whatsapp-daemon.log"));
    config.suppressedError = QStringLiteral("WhatsApp is disabled by the developer (kill switch active).");
    config.crashLoopError = [](int count) {
        return QStringLiteral("WhatsApp daemon crashed %1 times in a row. Tap Start to retry.").arg(count);
    };
    config.isService = &WhatsAppDaemonController::commandLineLooksLikeWhatsAppDaemon;
    config.systemLogTag = QStringLiteral("whatsapp-daemon");
    return config;
}

WhatsAppDaemonController::WhatsAppDaemonController(
    Options options, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_scheduler(scheduler)
    , m_processes(processes)
    , m_supervisor(config(m_options), scheduler, processes)
    , m_control(std::make_unique<Control>(*this))
{
    // The socket path has one source, the supervisor's configuration, so a path passed in by the
    // caller is overwritten.
    m_options.call.socketPath = m_supervisor.config().socketFile;
    connect(&m_supervisor, &DaemonSupervisor::statusChanged, this, &WhatsAppDaemonController::statusChanged);
    connect(&m_supervisor, &DaemonSupervisor::statusChanged, m_control.get(),
        &WhatsAppServiceControl::statusChanged);
    connect(&m_supervisor, &DaemonSupervisor::lastErrorChanged, this,
        &WhatsAppDaemonController::lastErrorChanged);
    // Sends on worker threads learn from it why there is no service to answer them.
    const auto publish = [this] { WhatsAppServiceAvailability::publish(notRunningReason()); };
    // Both signals are needed: the reason is built from status and last error, and a start that
    // runs out of time changes only the error.
    connect(&m_supervisor, &DaemonSupervisor::statusChanged, this, publish);
    connect(&m_supervisor, &DaemonSupervisor::lastErrorChanged, this, publish);
    connect(&m_supervisor, &DaemonSupervisor::started, this, [this](qint64 pid) {
        // A new number cuts off any wait left from an earlier process. The deadline is fixed here
        // and passed along unchanged, so repeated checks do not extend it.
        const quint64 wait = ++m_wait;
        const qint64 deadline = m_scheduler.elapsedMs() + kSocketWaitMs;
        m_scheduler.schedule(
            kSocketCheckMs, this, [this, wait, pid, deadline] { checkSocket(wait, pid, deadline); });
    });
    connect(&m_supervisor, &DaemonSupervisor::stopping, this, [this] {
        ++m_wait;
        stopStatePoll();
    });
    // An exit nobody asked for needs the same clean-up as a stop; otherwise a late answer could
    // bring back the state of a dead process.
    connect(&m_supervisor, &DaemonSupervisor::processEnded, this, [this] {
        ++m_wait;
        stopStatePoll();
    });
}

WhatsAppDaemonController::~WhatsAppDaemonController()
{
    // Withdraws the published reason, which would otherwise outlive the controller that keeps it
    // current.
    WhatsAppServiceAvailability::publish({});
}

QString WhatsAppDaemonController::notRunningReason() const
{
    return WhatsAppServiceAvailability::notRunningReason(
        status(), lastError(), m_supervisor.resolveDaemonBinary().has_value());
}

WhatsAppServiceControl &WhatsAppDaemonController::serviceControl()
{
    return *m_control;
}

bool WhatsAppDaemonController::commandLineLooksLikeWhatsAppDaemon(const QStringList &arguments)
{
    if (StaleServiceReaper::hasArgumentNamed(arguments, QString::fromLatin1(kBinaryName)))
        return true;
    return StaleServiceReaper::hasArgumentNamed(arguments, QStringLiteral("lumaro-backend"))
        && arguments.join(QLatin1Char(' ')).contains(QLatin1String("whatsapp-daemon"));
}

std::optional<bool> WhatsAppDaemonController::identifyWhatsAppDaemon(pid_t pid, const ProcessInspector &processes)
{
    if (pid <= 0 || !processes.isAlive(pid))
        return false;
    // A process that ended between two questions is no service; one that is still there but
    // would not say who it is may be one.
    const std::optional<uid_t> owner = processes.ownerUid(pid);
    if (!owner)
        return processes.isAlive(pid) ? std::nullopt : std::optional<bool>(false);
    // Ownership is settled before the arguments are read, so another user's process is ruled out
    // even when its command line is unreadable.
    if (*owner != ::getuid())
        return false;
    const std::optional<QStringList> arguments = processes.commandLine(pid);
    if (!arguments)
        return processes.isAlive(pid) ? std::nullopt : std::optional<bool>(false);
    return commandLineLooksLikeWhatsAppDaemon(*arguments);
}

void WhatsAppDaemonController::setBaileysState(std::optional<QString> state)
{
    // The poll can hand in the same value on pass after pass; listeners hear only of real changes.
    if (state == m_baileysState)
        return;
    m_baileysState = std::move(state);
    emit baileysStateChanged();
}

void WhatsAppDaemonController::setRecoveryState(std::optional<WhatsAppRecoveryState> state)
{
    if (state == m_recoveryState)
        return;
    m_recoveryState = std::move(state);
    emit recoveryStateChanged();
}

void WhatsAppDaemonController::checkSocket(quint64 wait, qint64 pid, qint64 deadlineMs)
{
    // A stop followed by a quick start could otherwise let an old timer confirm the new process,
    // so the wait number, the status and the pid must all still match.
    if (wait != m_wait || status().kind != DaemonStatus::Kind::starting || m_supervisor.processId() != pid)
        return;
    // The file is tested before the deadline, so a socket found by the last check still counts.
    // With exact 150 ms steps, the check at 9,900 ms schedules one more, and the one at 10,050 ms
    // is the last.
    if (entryExists(m_supervisor.config().socketFile)) {
        // Only the text set below is cleared, since the socket has just disproved it; other errors
        // stay.
        if (lastError() == kDidNotFinishStarting)
            m_supervisor.setLastError(std::nullopt);
        m_supervisor.confirmRunning(pid);
        if (status().kind == DaemonStatus::Kind::running)
            startStatePoll();
        return;
    }
    if (m_scheduler.elapsedMs() < deadlineMs) {
        m_scheduler.schedule(
            kSocketCheckMs, this, [this, wait, pid, deadlineMs] { checkSocket(wait, pid, deadlineMs); });
        return;
    }
    // Still `starting`: the exit, a stop or a start decides what comes next; the views can say why.
    m_supervisor.setLastError(kDidNotFinishStarting);
}

void WhatsAppDaemonController::startStatePoll()
{
    // Taking a new number also retires a poll that may still be going, so two never run side by
    // side.
    pollPass(++m_poll);
}

void WhatsAppDaemonController::stopStatePoll()
{
    // Drops both a scheduled pass and an answer still on its way from the pool.
    ++m_poll;
    setBaileysState(std::nullopt);
}

void WhatsAppDaemonController::pollPass(quint64 poll)
{
    if (poll != m_poll)
        return;
    // Status and path are read here and copied into the job, because the pool thread must not
    // touch the controller.
    const bool running = status().kind == DaemonStatus::Kind::running;
    const QString marker = QDir(m_options.home).filePath(QStringLiteral(".pelta-mcp/LOGGED_OUT"));
    WhatsAppRPCClient::runInBackground<PollResult>(
        [marker, running, call = m_options.call] {
            PollResult result;
            result.marker = WhatsAppRecoveryState::read(marker);
            if (running)
                result.connection = WhatsAppRPCClient::getConnectionStatusSync(call);
            return result;
        },
        this,
        [this, poll](PollResult result) {
            if (poll != m_poll)
                return;
            // Applied whatever became of the call, so the marker shows even when the service does
            // not answer.
            setRecoveryState(result.marker);
            // A failed call or an answer that does not decode leaves the state as it was.
            if (result.connection && result.connection->value && status().kind == DaemonStatus::Kind::running)
                setBaileysState(result.connection->value->state);
            // The next pass is timed from this answer, so a slow call delays it instead of
            // overlapping it. If a call takes 2 s, passes begin about 7 s apart.
            m_scheduler.schedule(kStatePollMs, this, [this, poll] { pollPass(poll); });
        });
}

void WhatsAppDaemonController::stopAndConfirmDead(std::function<void(bool dead)> done)
{
    // Both steps finish later, when the controller may be gone; in that case done is not called.
    QPointer<WhatsAppDaemonController> guard(this);
    m_supervisor.stop([guard, done = std::move(done)]() mutable {
        if (!guard)
            return;
        guard->m_supervisor.reapStaleInstance([guard, done = std::move(done)] {
            if (!guard)
                return;
            // Having asked for a stop does not prove it worked, so the own process is checked
            // first and the pid file second.
            if (guard->m_supervisor.isProcessRunning())
                return done(false);
            const std::optional<qint32> pid
                = StaleServiceReaper::readPidFile(guard->m_supervisor.config().pidFile);
            // No pid file, or no usable number in it, leaves no process to look for and counts as
            // dead.
            if (!pid || *pid <= 0)
                return done(true);
            // Only a process known not to be the service lets the caller go on.
            done(identifyWhatsAppDaemon(*pid, guard->m_processes) == std::optional<bool>(false));
        });
    });
}

} // namespace zarvo
