/*
 * Ends a leftover service process without blocking, then hands control back through a callback.
 * reap() reads the pid file, opens a process descriptor, checks the process and sends SIGTERM;
 * poll() re-arms itself until the process ends or the grace time is over, and finish() cleans up
 * and calls back. A pass number ties the timers to their reap() call, and m_pidfd also tells
 * finish() whether the files may go.
 */
#include "services/StaleServiceReaper.h"

#include "core/RegularFile.h"
#include "platform/ProcessInspector.h"

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zarvo {

namespace {

int openPidfd(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool sendSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// A process descriptor turns readable once its process has ended (zombie or reaped).
bool hasEnded(int pidfd)
{
    pollfd item { pidfd, POLLIN, 0 };
    return ::poll(&item, 1, 0) != 0;
}

} // namespace

StaleServiceReaper::StaleServiceReaper(
    Config config, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_scheduler(scheduler)
    , m_processes(processes)
{
}

StaleServiceReaper::~StaleServiceReaper()
{
    closeDescriptor();
}

std::optional<qint32> StaleServiceReaper::readPidFile(const QString &path)
{
    const RegularFile::ReadResult file = RegularFile::read(path, 64);
    if (!file)
        return std::nullopt;
    const QByteArray text = file.bytes->trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

bool StaleServiceReaper::hasArgumentNamed(const QStringList &arguments, const QString &name)
{
    // An argument ending in "/" has an empty last part and would otherwise match an empty name.
    if (name.isEmpty())
        return false;
    for (const QString &argument : arguments) {
        if (argument.section(QLatin1Char('/'), -1) == name)
            return true;
    }
    return false;
}

void StaleServiceReaper::closeDescriptor()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
}

void StaleServiceReaper::reap(std::function<void()> done)
{
    // Timers of an earlier pass carry the old number and return at once, so they cannot touch the
    // new descriptor or callback.
    const quint64 pass = ++m_pass;
    closeDescriptor();
    m_done = std::move(done);

    const std::optional<qint32> pid = readPidFile(m_config.pidFile);
    if (!pid || *pid <= 0)
        return finish(pass);
    // The descriptor pins the identity: every check below is about the process it names, and
    // a signal through it can only reach that process.
    const int fd = openPidfd(*pid);
    if (fd < 0)
        return finish(pass);
    m_pidfd = fd;
    m_pid = *pid;
    const std::optional<uid_t> owner = m_processes.ownerUid(*pid);
    const std::optional<QStringList> arguments = m_processes.commandLine(*pid);
    const bool identified
        = owner && *owner == ::getuid() && arguments && m_config.isService && m_config.isService(*arguments);
    // Still alive after the checks, so /proc described this very process, not a successor.
    if (!identified || hasEnded(fd) || !sendSignal(fd, 0)) {
        // Closed before finish(), which takes an open descriptor as the mark of a verified service
        // and would delete its files.
        closeDescriptor();
        return finish(pass);
    }
    if (m_config.logLine)
        m_config.logLine(
            QStringLiteral("[controller] reaping stale daemon at PID %1 before launch").arg(*pid));
    (void)sendSignal(fd, SIGTERM);
    // The deadline is fixed once: started at 10,000 ms it is 12,000, and the looks about 100 ms
    // apart do not move it.
    poll(pass, m_scheduler.elapsedMs() + kTermGraceMs);
}

void StaleServiceReaper::poll(quint64 pass, qint64 deadlineMs)
{
    if (pass != m_pass)
        return;
    if (!hasEnded(m_pidfd)) {
        if (m_scheduler.elapsedMs() < deadlineMs) {
            m_scheduler.schedule(kPollMs, this, [this, pass, deadlineMs] { poll(pass, deadlineMs); });
            return;
        }
        if (m_config.logLine)
            m_config.logLine(
                QStringLiteral("[controller] stale daemon %1 ignored SIGTERM, sending SIGKILL").arg(m_pid));
        (void)sendSignal(m_pidfd, SIGKILL);
        // One fixed wait after SIGKILL; finish() follows without another look at the process.
        m_scheduler.schedule(kAfterKillMs, this, [this, pass] { finish(pass); });
        return;
    }
    finish(pass);
}

void StaleServiceReaper::finish(quint64 pass)
{
    if (pass != m_pass)
        return;
    if (m_pidfd >= 0) {
        closeDescriptor();
        // Only a verified service's files go.
        (void)QFile::remove(m_config.pidFile);
        (void)QFile::remove(m_config.socketFile);
    }
    // Emptied before the call, so that done may start a new reap() without its callback being
    // wiped.
    if (auto done = std::exchange(m_done, nullptr))
        done();
}

} // namespace zarvo
