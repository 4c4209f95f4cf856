#include "core/ProcessRunner.h"

#include "core/PoolJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zarvo;

namespace {

ProcessRequest program(const QString &path)
{
    ProcessRequest request;
    request.program = path;
    return request;
}

ProcessRequest shell(const QString &script, QStringList extra = {})
{
    ProcessRequest request;
    request.program = "/bin/sh";
    request.arguments = QStringList { "-c", script, "sh" } + extra;
    request.timeoutMs = 20000;
    return request;
}

// A blocking run goes two ways: on the application's thread through a nested event loop, and on
// a worker thread waiting on the child directly. Both must give the same result.
enum class Road { ApplicationThread, Worker };
constexpr Road kRoads[] = { Road::ApplicationThread, Road::Worker };

const char *roadName(Road road)
{
    return road == Road::Worker ? "on a worker thread" : "on the application's thread";
}

ProcessResult runOn(Road road, const ProcessRequest &request)
{
    if (road == Road::ApplicationThread)
        return ProcessRunner::runBlocking(request);
    ProcessResult result;
    std::unique_ptr<QThread> worker(QThread::create([&] { result = ProcessRunner::runBlocking(request); }));
    worker->start();
    EXPECT_TRUE(worker->wait(120000));
    return result;
}

// Gone, or a zombie nobody has reaped yet: either way it no longer runs.
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

TEST(ProcessRunner, ReportsHowTheChildEnded)
{
    for (const Road road : kRoads) {
        SCOPED_TRACE(roadName(road));
        QTemporaryDir dir;
        ProcessRequest missingFolder = shell("true");
        missingFolder.workingDirectory = dir.filePath("missing");
        struct Case {
            const char *name;
            ProcessRequest request;
            int exitCode;
            ProcessExitStatus status;
            bool failedToStart;
            QByteArray out;
            QByteArray err;
        };
        const std::vector<Case> cases {
            { "true", program("/bin/true"), 0, ProcessExitStatus::Normal, false, "", "" },
            { "false", program("/bin/false"), 1, ProcessExitStatus::Normal, false, "", "" },
            { "both streams and a code", shell("printf out; printf err >&2; exit 3"), 3,
                ProcessExitStatus::Normal, false, "out", "err" },
            { "killed by a signal", shell("printf partial; kill -9 $$"), -1, ProcessExitStatus::Crashed,
                false, "partial", "" },
            { "missing program", program(dir.filePath("no-such-program")), -1, ProcessExitStatus::Crashed,
                true, "", "" },
            { "no program", program(""), -1, ProcessExitStatus::Crashed, true, "", "" },
            { "missing working folder", missingFolder, -1, ProcessExitStatus::Crashed, true, "", "" },
        };
        for (const Case &c : cases) {
            const ProcessResult r = runOn(road, c.request);
            EXPECT_EQ(r.failedToStart, c.failedToStart) << c.name;
            EXPECT_EQ(r.failedToStart, !r.errorText.isEmpty()) << c.name << ": " << r.errorText.toStdString();
            EXPECT_EQ(r.exitStatus, c.status) << c.name;
            if (c.status == ProcessExitStatus::Normal) {
                EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
            }
            EXPECT_EQ(r.succeeded(), c.exitCode == 0 && !c.failedToStart) << c.name;
            EXPECT_EQ(r.stdoutData, c.out) << c.name;
            EXPECT_EQ(r.stderrData, c.err) << c.name;
            EXPECT_FALSE(r.timedOut) << c.name;
        }
    }
}

TEST(ProcessRunner, PassesArgumentsEnvironmentInputAndFolderVerbatim)
{
    for (const Road road : kRoads) {
        SCOPED_TRACE(roadName(road));
        QTemporaryDir dir;
        // Arguments reach the child as they are: no shell sees them, so nothing is expanded or split.
        ProcessRequest args = shell("printf '%s|' \"$@\"", { "a b", "$HOME", ";rm -rf x", "`id`", "" });
        EXPECT_EQ(runOn(road, args).stdoutData, "a b|$HOME|;rm -rf x|`id`||");

        ProcessRequest env = shell("printf '%s/%s' \"$ZARVO_VALUE\" \"${HOME-unset}\"; pwd >&2");
        QProcessEnvironment vars;
        vars.insert("ZARVO_VALUE", "x y");
        vars.insert("PATH", "/usr/bin:/bin");
        env.environment = vars;
        env.workingDirectory = dir.path();
        const ProcessResult envResult = runOn(road, env);
        EXPECT_EQ(envResult.stdoutData, "x y/unset");
        EXPECT_EQ(envResult.stderrData.trimmed(), QFile::encodeName(dir.path()));

        // Input larger than a pipe's buffer, echoed back in full.
        ProcessRequest input = shell("cat");
        input.stdinData = QByteArray(1 << 20, 'z');
        const ProcessResult echoed = runOn(road, input);
        EXPECT_TRUE(echoed.succeeded());
        EXPECT_EQ(echoed.stdoutData, input.stdinData);

        // A child that never reads its input still ends normally.
        ProcessRequest unread = shell("exit 0");
        unread.stdinData = QByteArray(1 << 20, 'z');
        EXPECT_TRUE(runOn(road, unread).succeeded());
    }
}

TEST(ProcessRunner, CapsCapturedOutputButKeepsDraining)
{
    for (const Road road : kRoads) {
        SCOPED_TRACE(roadName(road));
        ProcessRequest request = shell("head -c 300000 /dev/zero; printf tail >&2");
        request.maxOutputBytes = 1000;
        const ProcessResult r = runOn(road, request);
        EXPECT_TRUE(r.succeeded()); // the child was never blocked on a full pipe
        EXPECT_EQ(r.stdoutData, QByteArray(1000, '\0'));
        EXPECT_TRUE(r.stdoutTruncated);
        EXPECT_EQ(r.stderrData, "tail");
        EXPECT_FALSE(r.stderrTruncated);
    }
}

// Short real watchdogs on children that would otherwise run for 30 s.
TEST(ProcessRunner, WatchdogStopsChildrenThatIgnoreTermOrLeaveHelpersBehind)
{
    for (const Road road : kRoads) {
        SCOPED_TRACE(roadName(road));
        QTemporaryDir dir;
        struct Case {
            const char *name;
            QString script;
        };
        const std::vector<Case> cases {
            { "sleeps", "echo $$ > \"$1\"; printf before; exec sleep 30" },
            { "ignores TERM", "trap '' TERM; echo $$ > \"$1\"; printf before; sleep 30; sleep 30" },
            { "background helper holds the pipes", "sleep 30 & echo $! > \"$1\"; printf before; sleep 30" },
        };
        for (const Case &c : cases) {
            const QString pidFile = dir.filePath(QString::fromLatin1(c.name).replace(' ', '-'));
            ProcessRequest request = shell(c.script, { pidFile });
            // Time for a slow machine to start the shell and let it print and write its pid file first.
            request.timeoutMs = 2000;
            request.killGraceMs = 200;
            QElapsedTimer clock;
            clock.start();
            const ProcessResult r = runOn(road, request);
            EXPECT_LT(clock.elapsed(), 10000) << c.name;
            EXPECT_TRUE(r.timedOut) << c.name;
            EXPECT_FALSE(r.succeeded()) << c.name;
            EXPECT_FALSE(r.failedToStart) << c.name;
            EXPECT_EQ(r.exitStatus, ProcessExitStatus::Crashed) << c.name;
            EXPECT_EQ(r.stdoutData, "before") << c.name;
            EXPECT_GE(r.durationMs, 2000) << c.name;
            QFile file(pidFile);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
            const qint64 pid = file.readAll().trimmed().toLongLong();
            ASSERT_GT(pid, 0) << c.name;
            EXPECT_TRUE(QTest::qWaitFor([&] { return processEnded(pid); }, 5000)) << c.name;
        }
    }
}

TEST(ProcessRunner, DoesNotWaitForABackgroundHelperAfterTheChildExits)
{
    for (const Road road : kRoads) {
        SCOPED_TRACE(roadName(road));
        // The helper keeps the output pipes open for 30 s; the run ends when the child does.
        QElapsedTimer clock;
        clock.start();
        const ProcessResult r = runOn(road, shell("sleep 30 & echo $!"));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(r.succeeded());
        const qint64 helper = r.stdoutData.trimmed().toLongLong();
        ASSERT_GT(helper, 0);
        ::kill(pid_t(helper), SIGKILL);
    }
}

TEST(ProcessRunner, AsynchronousRunsReportOnceAndDieWithTheirContext)
{
    QTemporaryDir dir;
    auto context = std::make_unique<QObject>();
    std::optional<ProcessResult> result;
    int calls = 0;
    ProcessRunner::run(shell("printf hi"), context.get(), [&](const ProcessResult &r) {
        ++calls;
        result = r;
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
    });
    EXPECT_EQ(calls, 0); // never from inside run()
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
    EXPECT_EQ(result->stdoutData, "hi");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return context->children().size() == 0; }, 5000)); // the runner deleted itself

    // Destroying the context kills the child and drops the callback.
    const QString pidFile = dir.filePath("pid");
    bool called = false;
    ProcessRunner::run(shell("echo $$ > \"$1\"; exec sleep 30", { pidFile }), context.get(),
        [&](const ProcessResult &) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(pidFile).size() > 0; }, 5000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().trimmed().toLongLong();
    context.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return processEnded(pid); }, 5000));
    QTest::qWait(20);
    EXPECT_FALSE(called);
}

TEST(ProcessRunner, OneRunAtATimeAndAnEarlyStop)
{
    ProcessRunner runner;
    QSignalSpy finished(&runner, &ProcessRunner::finished);
    ProcessRequest request = shell("exec sleep 30");
    request.killGraceMs = 100;
    ASSERT_TRUE(runner.start(request));
    EXPECT_TRUE(runner.isRunning());
    EXPECT_FALSE(runner.start(shell("true")));
    runner.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000));
    const auto r = finished.at(0).at(0).value<ProcessResult>();
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(runner.isRunning());

    // Reusable once finished; a result emitted before anyone waits is still delivered later.
    ASSERT_TRUE(runner.start(shell("exit 7")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));
    EXPECT_EQ(finished.at(1).at(0).value<ProcessResult>().exitCode, 7);
}

TEST(ProcessRunner, BlockingRunWorksOnAWorkerThread)
{
    ProcessResult result;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { result = ProcessRunner::runBlocking(shell("printf worker")); }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.stdoutData, "worker");
}

// Starting a child leaves the ordering of this process's threads as it was: the work of a thread
// that is alive while a worker starts a child, and that the worker joins afterwards, is seen by
// whoever the worker hands its result to (a sanitizer build reports a race here when a start
// loses that order). A child that cannot start still says why.
TEST(ProcessRunner, AThreadAliveWhileAWorkerStartsAChildStaysOrderedByItsJoin)
{
    std::vector<int> written;
    QFuture<ProcessResult> run = PoolJob::run(nullptr, [&written] {
        std::thread helper([&written] { written.assign(100, 1); });
        ProcessResult result = ProcessRunner::runBlocking(shell("printf started"));
        helper.join();
        return result;
    });
    const ProcessResult result = run.result();
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.stdoutData, "started");
    written.assign(100, 2);
    EXPECT_EQ(written.front(), 2);

    ProcessRequest missing;
    missing.program = QStringLiteral("/nonexistent/zarvo-program");
    QFuture<ProcessResult> failed
        = PoolJob::run(nullptr, [missing] { return ProcessRunner::runBlocking(missing); });
    EXPECT_TRUE(failed.result().failedToStart);
}

namespace {

// Children of this process that have ended but were never reaped.
QStringList unreapedChildren()
{
    QStringList zombies;
    const QString parent = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (close >= 0 && fields.size() > 1 && fields[0] == "Z" && fields[1] == parent.toLatin1())
            zombies << entry;
    }
    return zombies;
}

} // namespace

// Many blocking runs at once, each on a worker thread of the pool: every run reports and every
// child is reaped, however the machine schedules them.
TEST(ProcessRunner, ManyBlockingRunsOnWorkerThreadsAtOnceAllEndAndAreReaped)
{
    constexpr int kJobs = 24;
    constexpr int kRunsEach = 15;
    QThreadPool pool;
    pool.setMaxThreadCount(kJobs);
    std::atomic<int> matched { 0 };
    for (int job = 0; job < kJobs; ++job) {
        PoolJob::start(&pool, [job, &matched] {
            for (int run = 0; run < kRunsEach; ++run) {
                const QString word = QStringLiteral("%1-%2").arg(job).arg(run);
                ProcessRequest request = shell(QStringLiteral("printf '%s' \"$1\"; printf e >&2"), { word });
                request.endWithParent = run % 2 == 0;
                const ProcessResult r = ProcessRunner::runBlocking(request);
                if (r.succeeded() && r.stdoutData == word.toLatin1() && r.stderrData == "e")
                    ++matched;
            }
        });
    }
    ASSERT_TRUE(pool.waitForDone(120000)) << matched.load() << " of " << kJobs * kRunsEach << " runs ended";
    EXPECT_EQ(matched.load(), kJobs * kRunsEach);
    EXPECT_EQ(unreapedChildren(), QStringList());
}

// A worker thread's blocking run still in flight when the application object is destroyed sees
// its child end: the program leaves main during such a run and exits once the run has reported.
// (Qt delivers no event once the application object is going, so a run that waited for events
// then hung the program at exit, its ended child never reaped.)
TEST(ProcessRunner, AWorkersRunEndsWhileTheApplicationObjectIsDestroyed)
{
    ProcessRequest request = program(QStringLiteral(ZARVO_BLOCKING_RUN_AT_EXIT));
    request.timeoutMs = 60000;
    const ProcessResult r = ProcessRunner::runBlocking(request);
    EXPECT_FALSE(r.timedOut) << "the program did not end by itself";
    EXPECT_TRUE(r.succeeded()) << r.stderrData.toStdString();
    EXPECT_EQ(r.stdoutData, "run ended: done\n");
}
