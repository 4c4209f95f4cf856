#include "core/ProcessRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <limits>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace zarvo {

struct ProcessRunner::Run {
    ProcessRequest request;
    ProcessResult result;
    QPointer<QProcess> process;
    QTimer watchdog;
    QTimer grace;
    QTimer abandon;
    QElapsedTimer elapsed;
    bool stopping = false;
    bool done = false;
};

namespace {

void appendCapped(QByteArray &into, bool &truncated, const QByteArray &chunk, qint64 cap)
{
    const qint64 room = std::max<qint64>(cap - into.size(), 0);
    if (chunk.size() > room) {
        truncated = true;
        into.append(chunk.constData(), room);
    } else {
        into.append(chunk);
    }
}

void setUpTimer(QTimer &timer, qint64 ms)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(std::chrono::milliseconds(std::max<qint64>(ms, 0)));
}

// Lets a process object whose child is still running delete itself once the child has ended,
// instead of blocking in its destructor.
//
// Only a thread that runs an event loop notices the child's end, so a process released on another
// thread goes to the application's thread, which runs one for as long as the application lives;
// otherwise the ended child would stay unreaped until the worker happened to spin a loop again.
void releaseWhenDone(QProcess *process)
{
    process->disconnect();
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && process->thread() != app->thread())
        process->moveToThread(app->thread());
}

// The child's set-up, the same for runs driven by events and for runs driven from the calling thread.
void configure(QProcess &process, const ProcessRequest &request)
{
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    if (request.environment)
        process.setProcessEnvironment(*request.environment);
    if (!request.workingDirectory.isEmpty())
        process.setWorkingDirectory(request.workingDirectory);
    if (request.stdoutToNull)
        process.setStandardOutputFile(QProcess::nullDevice());
    // Its own process group, so that the watchdog reaches whatever the child starts.
    const bool endWithParent = request.endWithParent;
    process.setChildProcessModifier([endWithParent] {
        ::setpgid(0, 0);
        if (endWithParent)
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

// Sends the signal to the child's process group (or to the child alone before it made its group).
void signalGroupOf(const QProcess &process, int signal)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const auto pid = static_cast<pid_t>(process.processId());
    if (pid <= 0)
        return;
    // The group exists once the child has run setpgid; before that only the child itself does.
    if (::kill(-pid, signal) != 0 && errno == ESRCH)
        ::kill(pid, signal);
}

// A run driven from the calling thread through the process object's own waits, which see the
// child's output and end without any event being delivered. A worker thread runs this way: Qt
// delivers no event at all once the application object is being destroyed (which first waits for
// the thread pool), so a run that waited for events then would never see its child end.
ProcessResult runDirectly(const ProcessRequest &request)
{
    ProcessResult result;
    QElapsedTimer elapsed;
    elapsed.start();
    if (request.program.isEmpty()) {
        result.failedToStart = true;
        result.errorText = QStringLiteral("No program was given.");
        return result;
    }

    auto *process = new QProcess;
    configure(*process, request);
    const auto readOutput = [&] {
        appendCapped(result.stdoutData, result.stdoutTruncated, process->readAllStandardOutput(),
            request.maxOutputBytes);
        const QByteArray stderrChunk = process->readAllStandardError();
        if (request.stderrObserver && !stderrChunk.isEmpty())
            request.stderrObserver(stderrChunk);
        appendCapped(result.stderrData, result.stderrTruncated, stderrChunk, request.maxOutputBytes);
    };
    // Emitted from inside the waits below, on this thread: each chunk is taken as it is read.
    QObject::connect(process, &QProcess::readyReadStandardOutput, readOutput);
    QObject::connect(process, &QProcess::readyReadStandardError, readOutput);

    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted(-1)) {
        result.failedToStart = true;
        result.errorText = process->errorString();
        result.durationMs = elapsed.elapsed();
        delete process;
        return result;
    }
    if (!request.stdinData.isEmpty())
        process->write(request.stdinData);
    process->closeWriteChannel();

    // The watchdog's steps: asked to stop, killed, given up on.
    enum class Step { Running, Terminating, Killed };
    Step step = Step::Running;
    QDeadlineTimer deadline = request.timeoutMs > 0 ? QDeadlineTimer(request.timeoutMs, Qt::PreciseTimer)
                                                    : QDeadlineTimer(QDeadlineTimer::Forever);
    const qint64 graceMs = std::max<qint64>(request.killGraceMs, 0);
    bool abandoned = false;
    while (process->state() != QProcess::NotRunning) {
        const qint64 left = deadline.isForever() ? -1 : std::max<qint64>(deadline.remainingTime(), 0);
        if (process->waitForFinished(int(std::min<qint64>(left, std::numeric_limits<int>::max()))))
            break;
        if (process->state() == QProcess::NotRunning || !deadline.hasExpired())
            continue;
        if (step == Step::Running) {
            result.timedOut = true;
            signalGroupOf(*process, SIGTERM);
            step = Step::Terminating;
            deadline = QDeadlineTimer(graceMs, Qt::PreciseTimer);
        } else if (step == Step::Terminating) {
            signalGroupOf(*process, SIGKILL);
            step = Step::Killed;
            deadline = QDeadlineTimer(graceMs + 1000, Qt::PreciseTimer);
        } else {
            abandoned = true;
            break;
        }
    }
    readOutput();
    result.durationMs = elapsed.elapsed();
    if (abandoned) {
        result.exitStatus = ProcessExitStatus::Crashed;
        result.exitCode = -1;
        result.errorText = QStringLiteral("The process did not end after it was killed.");
        releaseWhenDone(process);
        return result;
    }
    result.exitCode = process->exitCode();
    result.exitStatus = process->exitStatus() == QProcess::CrashExit ? ProcessExitStatus::Crashed
                                                                     : ProcessExitStatus::Normal;
    delete process;
    return result;
}

} // namespace

ProcessRunner::ProcessRunner(QObject *parent)
    : QObject(parent)
{
}

ProcessRunner::~ProcessRunner()
{
    if (!m_run || !m_run->process)
        return;
    QProcess *process = m_run->process;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        signalGroup(SIGKILL);
        process->waitForFinished(500);
    }
    releaseWhenDone(process);
}

bool ProcessRunner::isRunning() const
{
    return m_run != nullptr;
}

bool ProcessRunner::start(const ProcessRequest &request)
{
    if (m_run)
        return false;
    m_run = std::make_unique<Run>();
    Run &run = *m_run;
    run.request = request;
    run.elapsed.start();

    if (request.program.isEmpty()) {
        run.result.failedToStart = true;
        run.result.errorText = QStringLiteral("No program was given.");
        finish();
        return true;
    }

    setUpTimer(run.watchdog, request.timeoutMs);
    setUpTimer(run.grace, request.killGraceMs);
    setUpTimer(run.abandon, std::max<qint64>(request.killGraceMs, 0) + 1000);
    connect(&run.watchdog, &QTimer::timeout, this, &ProcessRunner::onWatchdog);
    connect(&run.grace, &QTimer::timeout, this, &ProcessRunner::onGrace);
    connect(&run.abandon, &QTimer::timeout, this, &ProcessRunner::onAbandon);

    auto *process = new QProcess(this);
    run.process = process;
    configure(*process, request);

    connect(process, &QProcess::readyReadStandardOutput, this, &ProcessRunner::readOutput);
    connect(process, &QProcess::readyReadStandardError, this, &ProcessRunner::readOutput);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onErrorOccurred();
    });
    connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        onFinished(exitCode, status == QProcess::CrashExit);
    });

    process->start(QIODevice::ReadWrite);
    if (!m_run || m_run->done)
        return true;
    if (!request.stdinData.isEmpty())
        process->write(request.stdinData);
    process->closeWriteChannel();
    if (request.timeoutMs > 0)
        run.watchdog.start();
    return true;
}

void ProcessRunner::stop()
{
    if (m_run && !m_run->done && !m_run->stopping)
        onWatchdog();
}

void ProcessRunner::readOutput()
{
    if (!m_run || !m_run->process)
        return;
    Run &run = *m_run;
    appendCapped(run.result.stdoutData, run.result.stdoutTruncated, run.process->readAllStandardOutput(),
        run.request.maxOutputBytes);
    const QByteArray stderrChunk = run.process->readAllStandardError();
    if (run.request.stderrObserver && !stderrChunk.isEmpty())
        run.request.stderrObserver(stderrChunk);
    appendCapped(run.result.stderrData, run.result.stderrTruncated, stderrChunk, run.request.maxOutputBytes);
}

void ProcessRunner::signalGroup(int signal)
{
    if (m_run && m_run->process)
        signalGroupOf(*m_run->process, signal);
}

void ProcessRunner::onWatchdog()
{
    if (!m_run || m_run->done)
        return;
    m_run->stopping = true;
    m_run->result.timedOut = true;
    m_run->watchdog.stop();
    signalGroup(SIGTERM);
    m_run->grace.start();
}

void ProcessRunner::onGrace()
{
    if (!m_run || m_run->done)
        return;
    signalGroup(SIGKILL);
    m_run->abandon.start();
}

void ProcessRunner::onAbandon()
{
    if (!m_run || m_run->done)
        return;
    readOutput();
    m_run->result.exitStatus = ProcessExitStatus::Crashed;
    m_run->result.exitCode = -1;
    m_run->result.errorText = QStringLiteral("The process did not end after it was killed.");
    finish();
}

void ProcessRunner::onErrorOccurred()
{
    if (!m_run || m_run->done)
        return;
    m_run->result.failedToStart = true;
    m_run->result.errorText = m_run->process ? m_run->process->errorString() : QString();
    finish();
}

void ProcessRunner::onFinished(int exitCode, bool crashed)
{
    if (!m_run || m_run->done)
        return;
    readOutput();
    m_run->result.exitCode = exitCode;
    m_run->result.exitStatus = crashed ? ProcessExitStatus::Crashed : ProcessExitStatus::Normal;
    finish();
}

void ProcessRunner::finish()
{
    Run &run = *m_run;
    run.done = true;
    run.watchdog.stop();
    run.grace.stop();
    run.abandon.stop();
    run.result.durationMs = run.elapsed.elapsed();
    if (run.process) {
        run.process->disconnect(this);
        releaseWhenDone(run.process);
        run.process = nullptr;
    }
    // Always from the event loop, so a caller connecting after start() never misses the result.
    QMetaObject::invokeMethod(this, &ProcessRunner::deliver, Qt::QueuedConnection);
}

void ProcessRunner::deliver()
{
    if (!m_run || !m_run->done)
        return;
    const ProcessResult result = std::move(m_run->result);
    m_run.reset();
    emit finished(result);
}

ProcessRunner *ProcessRunner::run(
    const ProcessRequest &request, QObject *context, std::function<void(const ProcessResult &)> done)
{
    auto *runner = new ProcessRunner(context);
    connect(
        runner, &ProcessRunner::finished, runner, [runner, done = std::move(done)](const ProcessResult &r) {
            runner->deleteLater();
            if (done)
                done(r);
        });
    runner->start(request);
    return runner;
}

ProcessResult ProcessRunner::runBlocking(const ProcessRequest &request)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return runDirectly(request);
    ProcessRunner runner;
    QEventLoop loop;
    ProcessResult result;
    connect(&runner, &ProcessRunner::finished, &loop, [&](const ProcessResult &r) {
        result = r;
        loop.quit();
    });
    runner.start(request);
    loop.exec();
    return result;
}

} // namespace zarvo
