/*
 * Tests the supervision of a background service by launching real processes of a fake executable
 * while the controller's delays run on a virtual clock. Both kinds of time have to be driven:
 * waitFor() and eventually() wait in real time for launches, exits and output, and advance() moves
 * the back-off, confirmation and kill timers. A test usually installs the service, writes its
 * configuration, starts the controller and then alternates the two. Results are read from the
 * status, the last error, the collected system log lines and the service's log file. The closing
 * test covers log rotation and line format on plain files, with no process.
 */
#include "services/IMessageDaemonController.h"

#include "platform/ProcfsProcessInspector.h"
#include "services/ServiceLog.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>

using namespace zarvo;
using nlohmann::json;

namespace {

// The fake companion installed as the service in a companion folder of a private home; what it
// does at each launch comes from a configuration file that a test may rewrite between launches.
class IMessageDaemon : public ::testing::Test {
protected:
    IMessageDaemon()
    {
        QDir().mkpath(companionFolder());
        configure(json::object());
    }

    // Ends a service that is still running, so a test that fails midway leaves no process behind.
    // The blocking form is needed because stop() finishes on timers, and nothing advances the
    // virtual clock at this point.
    ~IMessageDaemon() override
    {
        if (m_controller)
            m_controller->stopBlocking();
    }

    QString home() const { return m_home.path(); }
    QString companionFolder() const { return m_home.filePath(QStringLiteral("app/bin")); }
    QString logPath() const { return m_home.filePath(QStringLiteral(".orrin-mcp/logs/imessage-daemon.log")); }

    // Installs the fake as a link under the service's name. The folder must exist already, and a
    // second call for the same folder fails because the link is there, so tests with several cases
    // install once before their loop.
    void installService(const QString &folder)
    {
        ASSERT_TRUE(
            QFile::link(fakeCompanionPath(), QDir(folder).filePath(QStringLiteral("orrin-drafts-daemon"))));
    }

    // The file is closed on return, so a launch after this call reads the complete text. A process
    // that was launched earlier is not meant to change its behaviour.
    void configure(const json &config)
    {
        QFile file(m_home.filePath(QStringLiteral("companion.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(config.dump()));
    }

    // Built on first use. After m_controller.reset(), the next call makes a new controller with a
    // fresh crash count, so a reference taken before the reset must not be used any more.
    IMessageDaemonController &controller()
    {
        if (!m_controller) {
            IMessageDaemonController::Options options;
            options.companionFolder = companionFolder();
            options.home = home();
            options.systemLog = [this](const QString &line) { m_systemLog << line; };
            m_controller = std::make_unique<IMessageDaemonController>(options, m_scheduler, m_processes);
        }
        return *m_controller;
    }

    // Compares the whole status, including delay and crash count, so backingOff(1, 1) does not
    // pass for backingOff(2, 2). The expectation inside prints both statuses on a timeout, and the
    // returned value lets the caller stop with ASSERT_TRUE.
    bool waitFor(const DaemonStatus &status)
    {
        const bool reached = eventually([&] { return controller().status() == status; }, 10000);
        EXPECT_TRUE(reached) << "expected " << status.debugText().toStdString() << ", have "
                             << controller().status().debugText().toStdString();
        return reached;
    }

    // Gives an empty array while the file does not exist, so a test can poll for a text before the
    // service has written anything.
    QByteArray log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_home;
    // Built from m_home, which must stay declared above it. Launched processes inherit the
    // variable and find their configuration through it.
    ScopedEnv m_config { "ZARVO_FAKE_COMPANION_CONFIG",
        m_home.filePath("companion.json").toUtf8().constData() };
    VirtualScheduler m_scheduler;
    ProcfsProcessInspector m_processes;
    QStringList m_systemLog;
    // Declared last and so destroyed first, while the scheduler and the process inspector it was
    // built with still exist.
    std::unique_ptr<IMessageDaemonController> m_controller;
};

TEST_F(IMessageDaemon, QuickExitsBackOffThenCrashLoopUntilStartIsPressed)
{
    installService(companionFolder());
    configure({ { "stdout", { "reader up" } }, { "exit_code", 0 } });
    IMessageDaemonController &c = controller();
    c.start();
    // The delay doubles with each exit in a row: 1, 2, 4, then 8 seconds. The fifth exit gives the
    // crash loop instead of a delay of 16.
    const int delays[] = { 1, 2, 4, 8 };
    for (int n = 1; n <= 4; ++n) {
        ASSERT_TRUE(waitFor(DaemonStatus::backingOff(delays[n - 1], n)));
        // Not a moment early.
        m_scheduler.advance(delays[n - 1] * 1000 - 1);
        EXPECT_EQ(c.status(), DaemonStatus::backingOff(delays[n - 1], n));
        // The last millisecond triggers the relaunch. The exit that follows comes in real time,
        // which is why the next round begins with a wait.
        m_scheduler.advance(1);
    }
    ASSERT_TRUE(waitFor(DaemonStatus::crashLooping(5)));
    EXPECT_EQ(c.lastError(), QStringLiteral("iMessage daemon crashed 5 times in a row. Tap Start to retry."));
    m_scheduler.advance(120'000);
    EXPECT_EQ(c.status(), DaemonStatus::crashLooping(5)) << "nothing relaunches by itself";

    // An exit status of 0 counts as a crash too. The run time is 0 s because it is measured on the
    // virtual clock, which stands still while the process lives.
    const QByteArray text = log();
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(
            text.contains(QByteArray("] [daemon] exited status=0 reason=1 ranFor=0s consecutiveCrashes=")
                + QByteArray::number(n) + '\n'))
            << text.toStdString();
    EXPECT_TRUE(text.startsWith("reader up\n")) << "service output is appended unchanged";
    EXPECT_TRUE(m_systemLog.contains(QStringLiteral("[imessage-daemon] launching ")
        + QDir(companionFolder()).filePath("orrin-drafts-daemon")));

    // Start resets the count and clears the text.
    c.start();
    EXPECT_FALSE(c.lastError());
    ASSERT_TRUE(waitFor(DaemonStatus::backingOff(1, 1)));
    // A start during the back-off launches at once and counts from 0 again.
    m_scheduler.advance(1000);
    ASSERT_TRUE(waitFor(DaemonStatus::backingOff(2, 2)));
    c.start();
    // The clock was not advanced after start(), so this launch cannot come from the back-off
    // timer. Its exit is counted as the first, not the third.
    ASSERT_TRUE(waitFor(DaemonStatus::backingOff(1, 1)));
}

// One quick exit sets the count to 1, then a second launch runs for a chosen time. At 30,000 ms
// the count begins again, so the next exit is number 1 with a delay of 1 s. At 29,999 ms it goes
// on to 2 with a delay of 2 s, and the logged time is cut down to 29 s.
TEST_F(IMessageDaemon, ARunOfThirtySecondsStartsTheCountAgain)
{
    struct Case {
        const char *name;
        qint64 runMs;
        DaemonStatus expected;
        const char *ranFor;
    };
    const Case cases[] = {
        { "30 s", 30'000, DaemonStatus::backingOff(1, 1), "ranFor=30s consecutiveCrashes=1" },
        { "just under", 29'999, DaemonStatus::backingOff(2, 2), "ranFor=29s consecutiveCrashes=2" },
    };
    installService(companionFolder());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        configure({ { "exit_code", 3 } });
        controller().start();
        ASSERT_TRUE(waitFor(DaemonStatus::backingOff(1, 1)));
        // Written during the back-off, so it takes effect with the relaunch one second later.
        configure({ { "run_until_killed", true } });
        m_scheduler.advance(1000);
        ASSERT_TRUE(waitFor(DaemonStatus::starting()));
        m_scheduler.advance(IMessageDaemonController::kConfirmDelayMs);
        ASSERT_EQ(controller().status().kind, DaemonStatus::Kind::running);
        const qint32 pid = controller().status().pid;
        // The confirmation delay has already passed since the launch, so it is subtracted; the
        // kill then falls at exactly runMs.
        m_scheduler.advance(c.runMs - IMessageDaemonController::kConfirmDelayMs);
        // Killed from outside: the status is the signal's number.
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_TRUE(waitFor(c.expected));
        EXPECT_TRUE(log().contains(QByteArray("[daemon] exited status=9 reason=2 ") + c.ranFor))
            << log().toStdString();
        controller().stopBlocking();
    }
}

TEST_F(IMessageDaemon, AServiceThatDiesBeforeConfirmationNeverRuns)
{
    installService(companionFolder());
    configure({ { "delay_ms", 300 } });
    controller().start();
    ASSERT_TRUE(waitFor(DaemonStatus::starting()));
    ASSERT_TRUE(waitFor(DaemonStatus::backingOff(1, 1)));
    // The virtual clock stood still until the exit was seen, so the confirmation time is reached
    // only when the process is gone. It must not report that process as running.
    m_scheduler.advance(IMessageDaemonController::kConfirmDelayMs);
    EXPECT_NE(controller().status().kind, DaemonStatus::Kind::running);
}

TEST_F(IMessageDaemon, StopBlockingAtQuitWritesNoExitLineAndNothingRelaunches)
{
    struct Case {
        const char *name;
        json config;
    };
    const Case cases[] = {
        { "ends on SIGTERM", { { "run_until_killed", true }, { "stdout", { "ready" } } } },
        { "ignores SIGTERM",
            { { "run_until_killed", true }, { "ignore_sigterm", true }, { "stdout", { "ready" } } } },
    };
    installService(companionFolder());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_controller.reset();
        configure(c.config);
        controller().start();
        ASSERT_TRUE(waitFor(DaemonStatus::starting()));
        m_scheduler.advance(IMessageDaemonController::kConfirmDelayMs);
        ASSERT_EQ(controller().status().kind, DaemonStatus::Kind::running);
        // Kept now because the stopped status no longer carries the process id.
        const qint32 pid = controller().status().pid;
        // Its signal handling is in place once it has printed.
        ASSERT_TRUE(eventually([&] { return log().contains("ready"); }));
        controller().stopBlocking();
        EXPECT_EQ(controller().status(), DaemonStatus::stopped());
        EXPECT_FALSE(controller().supervisor().isProcessRunning());
        // Signal 0 delivers nothing and only asks whether the process exists. A child that has
        // ended but has not been reaped still exists, so a failure here means it is gone
        // completely.
        ASSERT_TRUE(eventually([&] { return ::kill(pid, 0) != 0; }));
        // Real time lets late process events arrive, then virtual time passes the longest back-off
        // delay. Neither may change the status or cause a launch.
        QTest::qWait(50);
        m_scheduler.advance(120'000);
        EXPECT_EQ(controller().status(), DaemonStatus::stopped());
        EXPECT_FALSE(log().contains("[daemon] exited")) << log().toStdString();
    }
}

// Follows the stop that does not block, step by step: SIGTERM, the grace period, SIGKILL, a short
// wait, then the callback. The service ignores SIGTERM, so every step is needed.
TEST_F(IMessageDaemon, StopSignalsOnTimersAndEndsStopped)
{
    installService(companionFolder());
    configure({ { "run_until_killed", true }, { "ignore_sigterm", true }, { "stdout", { "ready" } } });
    IMessageDaemonController &c = controller();
    c.start();
    ASSERT_TRUE(waitFor(DaemonStatus::starting()));
    m_scheduler.advance(IMessageDaemonController::kConfirmDelayMs);
    const qint32 pid = c.status().pid;
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return log().contains("ready"); }));

    bool done = false;
    c.stop([&] { done = true; });
    // Gives SIGTERM real time to arrive, so that a living process shows the signal was ignored and
    // not merely still under way.
    QTest::qWait(100);
    m_scheduler.advance(DaemonSupervisor::kStopGraceMs - 100);
    EXPECT_FALSE(done);
    EXPECT_EQ(::kill(pid, 0), 0) << "SIGTERM is ignored; no SIGKILL before 5 s";
    // Completes the grace period: kStopGraceMs - 100 plus 100 is exactly its end. The death by
    // SIGKILL then arrives in real time.
    m_scheduler.advance(100);
    ASSERT_TRUE(eventually([&] { return !c.supervisor().isProcessRunning(); }));
    // The end of the process does not finish the stop by itself; the callback comes after another
    // kAfterKillMs on the virtual clock.
    EXPECT_FALSE(done);
    m_scheduler.advance(DaemonSupervisor::kAfterKillMs);
    EXPECT_TRUE(done);
    EXPECT_EQ(c.status(), DaemonStatus::stopped());
    m_scheduler.advance(120'000);
    EXPECT_EQ(c.status(), DaemonStatus::stopped());
    EXPECT_FALSE(log().contains("[daemon] exited")) << "a stop asked for is no crash";

    // Stopping what does not run ends at once.
    bool again = false;
    c.stop([&] { again = true; });
    // Checked without advancing the clock, so the callback must have run inside stop() itself.
    EXPECT_TRUE(again);
}

// Walks one controller through the lookup order by adding files step by step. With home/app/bin as
// the companion folder, a file there that cannot be executed is passed over, then home/app is
// used, and home/app/libexec/zarvo takes precedence as soon as it holds the service.
TEST_F(IMessageDaemon, ExecutableLookupAndRefusals)
{
    IMessageDaemonController &c = controller();
    // Nothing installed.
    c.start();
    // A missing executable leaves the status idle with an error text; it is not counted as a
    // crash, so no back-off begins.
    EXPECT_EQ(c.status(), DaemonStatus::idle());
    EXPECT_EQ(c.lastError(), QStringLiteral("could not locate orrin-drafts-daemon binary"));
    ASSERT_FALSE(m_systemLog.isEmpty());
    EXPECT_EQ(m_systemLog.last(),
        QStringLiteral("[imessage-daemon] launch aborted: could not locate orrin-drafts-daemon under ")
            + companionFolder());
    m_scheduler.advance(120'000);
    EXPECT_EQ(c.status(), DaemonStatus::idle()) << "no relaunch after a missing executable";

    // A file that is not executable does not count; one in the folder above does.
    QFile plain(QDir(companionFolder()).filePath("orrin-drafts-daemon"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString parent = QFileInfo(companionFolder()).path();
    installService(parent);
    EXPECT_EQ(c.supervisor().resolveDaemonBinary(), QDir(parent).filePath("orrin-drafts-daemon"));
    // An installed application's companion folder, libexec/zarvo beside bin, comes before the
    // folder above.
    const QString libexec = QDir(parent).filePath("libexec/zarvo");
    ASSERT_TRUE(QDir().mkpath(libexec));
    installService(libexec);
    EXPECT_EQ(c.supervisor().resolveDaemonBinary(), QDir(libexec).filePath("orrin-drafts-daemon"));

    // The kill switch refuses a start with its text.
    bool suppressed = true;
    // The check reads the flag by reference at the time of a start, so clearing the flag later is
    // enough to allow one. An executable can be found by now, so the refusal comes from this check
    // alone.
    c.setSuppressedCheck([&] { return suppressed; });
    c.start();
    EXPECT_EQ(c.status(), DaemonStatus::stopped());
    EXPECT_EQ(c.lastError(), QStringLiteral("iMessage is disabled by the developer (kill switch active)."));
    EXPECT_FALSE(c.supervisor().isProcessRunning());

    suppressed = false;
    configure({ { "run_until_killed", true } });
    c.start();
    ASSERT_TRUE(waitFor(DaemonStatus::starting()));
    // A start while starting or running launches nothing more.
    const auto pid = c.supervisor().processId();
    c.start();
    m_scheduler.advance(IMessageDaemonController::kConfirmDelayMs);
    EXPECT_EQ(c.status(), DaemonStatus::running(qint32(*pid)));
    c.start();
    EXPECT_EQ(c.supervisor().processId(), pid);
}

TEST_F(IMessageDaemon, ALaunchClearsAStaleInstanceFirst)
{
    installService(companionFolder());
    // An earlier run's service, still running and deaf to SIGTERM, named in the pid file.
    QProcess stale;
    stale.start(QDir(companionFolder()).filePath("orrin-drafts-daemon"),
        { "--run-until-killed", "--ignore-sigterm", "--stdout", "ready" });
    ASSERT_TRUE(stale.waitForStarted(5000));
    // The printed line shows that its signal handling is in place. Without this wait, SIGTERM
    // could end it early and the SIGKILL line expected below would be missing.
    ASSERT_TRUE(eventually([&] { return stale.canReadLine(); }));
    const QString state = m_home.filePath(".orrin-mcp");
    QDir().mkpath(state);
    QFile pid(state + "/daemon.pid");
    ASSERT_TRUE(pid.open(QIODevice::WriteOnly));
    const qint64 stalePid = stale.processId();
    pid.write(QByteArray::number(stalePid) + "\n");
    pid.close();

    configure({ { "run_until_killed", true } });
    controller().start();
    // Lets real events run while the virtual clock stands still: the launch has to wait, because
    // the old process has not been cleared yet.
    QTest::qWait(100);
    EXPECT_FALSE(controller().supervisor().isProcessRunning()) << "nothing starts while the old one lives";
    EXPECT_EQ(controller().status(), DaemonStatus::idle());
    controller().start(); // a second press while the launch waits adds nothing
    // Takes the clock past the wait after SIGTERM, so that SIGKILL is sent.
    m_scheduler.advance(2000);
    // The old process is a child of this test, so it has to be reaped here before its id
    // disappears. Only then can the next 200 ms find it gone and let the launch go on.
    ASSERT_TRUE(stale.waitForFinished(5000));
    m_scheduler.advance(200);
    ASSERT_TRUE(waitFor(DaemonStatus::starting()));
    EXPECT_FALSE(QFile::exists(state + "/daemon.pid"));
    const QByteArray text = log();
    EXPECT_TRUE(text.contains(
        QByteArray("] [controller] reaping stale daemon at PID ") + QByteArray::number(stalePid)))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ignored SIGTERM, sending SIGKILL"));
}

// The limit is inclusive: a log of exactly kRotateBytes is rotated, one byte less is left alone.
// On rotation the log becomes .1, "one" moves to .2, "two" moves to .3, and "three" is dropped.
TEST(ServiceLog, RotatesAtTheLimitAndKeepsThree)
{
    struct Case {
        qint64 size;
        bool rotated;
    };
    for (const Case c :
        { Case { ServiceLog::kRotateBytes, true }, Case { ServiceLog::kRotateBytes - 1, false } }) {
        SCOPED_TRACE(c.size);
        QTemporaryDir dir;
        const QString log = dir.filePath("imessage-daemon.log");
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write(log + ".1", "one");
        write(log + ".2", "two");
        write(log + ".3", "three");
        write(log, "current");
        // Extends the file to the wanted size and keeps its first bytes, so its contents can still
        // be recognised after a move. This is why the checks read only 16 bytes and compare the
        // beginning.
        ASSERT_TRUE(QFile(log).resize(c.size));
        ServiceLog::rotateIfNeeded(log);
        const auto read = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.read(16) : QByteArray("<none>");
        };
        if (c.rotated) {
            // Rotation only moves the log away; it does not create a new, empty one.
            EXPECT_EQ(read(log), "<none>");
            EXPECT_TRUE(read(log + ".1").startsWith("current"));
            EXPECT_EQ(read(log + ".2"), "one");
            EXPECT_EQ(read(log + ".3"), "two");
        } else {
            EXPECT_TRUE(read(log).startsWith("current"));
            EXPECT_EQ(read(log + ".1"), "one");
            EXPECT_EQ(read(log + ".3"), "three");
        }
    }
    // The time is written in UTC with whole seconds, so the 250 ms are dropped, and a newline is
    // added to the text.
    EXPECT_EQ(ServiceLog::line(QDateTime(QDate(2026, 3, 1), QTime(9, 15, 0, 250), Qt::UTC), "[daemon] x"),
        "[2026-03-01T09:15:00Z] [daemon] x\n");
}

} // namespace
