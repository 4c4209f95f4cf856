#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QTimer;

namespace zarvo {

// What to run. The program is started directly with the argument list, never through a shell.
struct ProcessRequest {
    QString program;
    QStringList arguments;
    // The child's whole environment; none means the application's own.
    std::optional<QProcessEnvironment> environment;
    // Written to the child's standard input, which is then closed (at once when empty).
    QByteArray stdinData;
    // Empty means the application's current folder.
    QString workingDirectory;
    // The watchdog: after this long the child is asked to stop (SIGTERM), and killed (SIGKILL)
    // killGraceMs later. 0 or less means no watchdog.
    qint64 timeoutMs = 30000;
    qint64 killGraceMs = 2000;
    // At most this many bytes of each output stream are kept; the rest is read and dropped.
    qint64 maxOutputBytes = 4 * 1024 * 1024;
    // Standard output goes to the null device instead of a pipe (nothing of it is captured).
    bool stdoutToNull = false;
    // Sees every chunk of standard error as it is read, before the cap applies, on the runner's
    // thread: for a caller that searches the stream rather than keeping it.
    std::function<void(QByteArrayView)> stderrObserver;
    // The child is killed when the thread that started it ends (the application's main thread
    // for an asynchronous run), so a crash of the application leaves no engine behind.
    bool endWithParent = false;
};

enum class ProcessExitStatus { Normal, Crashed };

struct ProcessResult {
    int exitCode = -1;
    ProcessExitStatus exitStatus = ProcessExitStatus::Crashed;
    bool timedOut = false;
    bool failedToStart = false;
    // Why the child could not be started, or was given up on; empty otherwise.
    QString errorText;
    QByteArray stdoutData;
    QByteArray stderrData;
    bool stdoutTruncated = false;
    bool stderrTruncated = false;
    qint64 durationMs = 0;

    // Started, not stopped by the watchdog, exited normally with code 0.
    [[nodiscard]] bool succeeded() const
    {
        return !failedToStart && !timedOut && exitStatus == ProcessExitStatus::Normal && exitCode == 0;
    }
};

// Runs one child process at a time and reports how it ended.
//
// The child is made the leader of its own process group, and the watchdog signals the whole
// group, so helpers it started in the background stop with it. The run ends when the child itself
// has ended: output that a surviving grandchild writes to the inherited pipes afterwards is not
// waited for and not captured. If even SIGKILL does not end the child within another grace period
// (a process stuck in the kernel), the run is given up on and reported as timed out and crashed;
// the process object is left to clean itself up if the child ever dies.
//
// Destroying a runner with a child still running kills the child's group without waiting for a
// report; finished() is then never emitted.
class ProcessRunner : public QObject {
    Q_OBJECT
public:
    explicit ProcessRunner(QObject *parent = nullptr);
    ~ProcessRunner() override;

    // Starts the request; finished() follows exactly once, from the event loop (also when the
    // child cannot be started). Returns false, and does nothing, while a run is in progress.
    bool start(const ProcessRequest &request);
    [[nodiscard]] bool isRunning() const;
    // Ends the current run early the way the watchdog does (the result reads timedOut).
    void stop();

    // One run whose result goes to done on the calling thread. The run belongs to context: when
    // context is destroyed first, the child is killed and done is never called. Returns the runner
    // (owned by context, deleted after done), e.g. to stop() it.
    static ProcessRunner *run(
        const ProcessRequest &request, QObject *context, std::function<void(const ProcessResult &)> done);

    // Runs the request to its end on the calling thread. Meant for worker threads, where the run
    // waits on the child directly and needs no event loop (so it also ends while the application
    // object is being destroyed, when Qt delivers no events); on the application's thread it
    // runs a nested event loop instead.
    [[nodiscard]] static ProcessResult runBlocking(const ProcessRequest &request);

signals:
    void finished(const zarvo::ProcessResult &result);

private:
    struct Run;
    void readOutput();
    void onWatchdog();
    void onGrace();
    void onAbandon();
    void onErrorOccurred();
    void onFinished(int exitCode, bool crashed);
    void finish();
    void signalGroup(int signal);
    void deliver();

    std::unique_ptr<Run> m_run;
};

} // namespace zarvo

Q_DECLARE_METATYPE(zarvo::ProcessResult)
