/*
 * Supplies the paths, texts and confirmation rule for one supervised service and leaves launching,
 * relaunching and stopping to DaemonSupervisor. The supervisor's status and error signals are
 * passed on as this object's own, while its started signal arms a delayed confirmation.
 */
#include "services/IMessageDaemonController.h"

#include "core/Scheduler.h"

#include <QDir>

namespace zarvo {

DaemonSupervisor::Config IMessageDaemonController::config(const Options &options)
{
    const QDir state(QDir(options.home).filePath(QStringLiteral(".orrin-mcp")));
    DaemonSupervisor::Config config;
    config.binaryName = QString::fromLatin1(kBinaryName);
    config.companionFolder = options.companionFolder;
    config.pidFile = state.filePath(QStringLiteral("daemon.pid"));
    config.socketFile = state.filePath(QStringLiteral("daemon.sock"));
    config.logFile = state.filePath(QStringLiteral("logs/imessage-daemon.log"));
    config.suppressedError = QStringLiteral("iMessage is disabled by the developer (kill switch active).");
    config.crashLoopError = [](int count) {
        return QStringLiteral("iMessage daemon crashed %1 times in a row. Tap Start to retry.").arg(count);
    };
    config.systemLog = options.systemLog;
    config.systemLogTag = QStringLiteral("imessage-daemon");
    return config;
}

IMessageDaemonController::IMessageDaemonController(
    Options options, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_supervisor(config(options), scheduler, processes)
{
    connect(&m_supervisor, &DaemonSupervisor::statusChanged, this, &IMessageDaemonController::statusChanged);
    connect(&m_supervisor, &DaemonSupervisor::lastErrorChanged, this,
        &IMessageDaemonController::lastErrorChanged);
    connect(&m_supervisor, &DaemonSupervisor::started, this, [this](qint64 pid) {
        // The process id travels with the timer because the timer is not cancelled on a stop. If
        // the service is stopped and started again within 1.2 s, the first timer finds another
        // process and changes nothing; the second start waits its own full delay.
        m_scheduler.schedule(kConfirmDelayMs, this, [this, pid] { m_supervisor.confirmRunning(pid); });
    });
}

IMessageDaemonController::~IMessageDaemonController() = default;

} // namespace zarvo
