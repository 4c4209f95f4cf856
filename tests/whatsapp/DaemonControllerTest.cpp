/*
 * Drives the WhatsApp service controller against a fake companion program in a temporary home,
 * through start, socket check, polling, back-off, stop and the search for leftover processes. Two
 * clocks run side by side: the controller's timers move only when a test advances the virtual
 * scheduler, while processes, sockets and Qt events need real time. Tests therefore alternate
 * advance() with eventually(). The configuration has to be written before the start it is meant
 * for, and the fixture builds its one controller at the first request for it.
 */
#include "whatsapp/WhatsAppDaemonController.h"
#include "whatsapp/WhatsAppServiceAvailability.h"

#include "platform/ProcfsProcessInspector.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/FakeWhatsAppService.h"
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
#include <unistd.h>

using namespace zarvo;
using nlohmann::json;

namespace {

// Liveness as the system tells it; owner and arguments as the test says (nothing: unreadable).
class ScriptedIdentity final : public ProcessInspector {
public:
    // By default the owner is the current user and the arguments are unreadable, so a test that
    // leaves a field alone still gets a definite answer.
    std::optional<uid_t> owner = ::getuid();
    std::optional<QStringList> arguments;

    ProcessPresence presence(pid_t pid) const override { return m_real.presence(pid); }
    std::optional<QStringList> commandLine(pid_t pid) const override
    {
        // A process that has ended yields nothing whatever the script holds, so scripted arguments
        // cannot make a dead process look present.
        return m_real.isAlive(pid) ? arguments : std::nullopt;
    }
    std::optional<QString> executablePath(pid_t pid) const override { return m_real.executablePath(pid); }
    std::optional<uid_t> ownerUid(pid_t pid) const override { return m_real.isAlive(pid) ? owner : std::nullopt; }

private:
    ProcfsProcessInspector m_real;
};

// The fake companion installed as the WhatsApp service in the companion folder of a private
// home; what it does comes from a configuration file.
class WhatsAppDaemon : public ::testing::Test {
protected:
    WhatsAppDaemon()
    {
        // The folders come first because the configuration, the link and later the pid and socket
        // files are created inside them. The link gives the fake program the service's file name,
        // which is what the controller goes by when it recognises a process.
        QDir().mkpath(companionFolder());
        QDir().mkpath(stateFolder());
        configure(json::object());
        QFile::link(fakeCompanionPath(), QDir(companionFolder()).filePath(QStringLiteral("pelta-drafts-daemon")));
    }

    ~WhatsAppDaemon() override
    {
        // The controller stops its process while the temporary home still exists. Helpers were
        // started by the test, so they are killed and waited for here, also when a test has ended
        // early on a failed assert.
        if (m_controller)
            m_controller->stopBlocking();
        for (QProcess *helper : m_helpers) {
            helper->kill();
            helper->waitForFinished(5000);
            delete helper;
        }
    }

    QString home() const { return m_home.path(); }
    QString companionFolder() const { return m_home.filePath(QStringLiteral("app/bin")); }
    QString stateFolder() const { return m_home.filePath(QStringLiteral(".pelta-mcp")); }
    QString socketPath() const { return stateFolder() + QStringLiteral("/daemon.sock"); }
    QString pidPath() const { return stateFolder() + QStringLiteral("/daemon.pid"); }
    QString markerPath() const { return stateFolder() + QStringLiteral("/LOGGED_OUT"); }
    QString rpcLogPath() const { return m_home.filePath(QStringLiteral("rpc.log")); }

    // Replaces the whole configuration, so a test must pass every key it needs in one call. A
    // failed assert in here leaves only this function, not the test that called it.
    void configure(const json &config)
    {
        QFile file(m_home.filePath(QStringLiteral("companion.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(config.dump()));
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The inspector counts only when the controller is first built; later calls return the same
    // one and ignore the argument. To change the inspector, reset m_controller first.
    WhatsAppDaemonController &controller(const ProcessInspector *processes = nullptr)
    {
        if (!m_controller) {
            WhatsAppDaemonController::Options options;
            options.companionFolder = companionFolder();
            options.home = home();
            options.call.timeoutMs = 5000;
            m_controller = std::make_unique<WhatsAppDaemonController>(
                options, m_scheduler, processes ? *processes : m_processes);
        }
        return *m_controller;
    }

    bool waitForKind(DaemonStatus::Kind kind)
    {
        // Lets real time pass but never advances the scheduler. A state that depends on a
        // controller timer must have had its virtual time before this is called, or the wait runs
        // out.
        const bool reached = eventually([&] { return controller().status().kind == kind; }, 10000);
        EXPECT_TRUE(reached) << "have " << controller().status().debugText().toStdString();
        return reached;
    }

    // A process of this user that the controller did not start, named in the pid file.
    qint64 startStrayProcess(const QString &program)
    {
        auto *helper = new QProcess;
        helper->setProgram(program);
        helper->setArguments({ QStringLiteral("--run-until-killed") });
        helper->start();
        EXPECT_TRUE(helper->waitForStarted(10000));
        // Listed before the pid file is written, so the destructor ends the process whatever
        // happens next.
        m_helpers << helper;
        writeFile(pidPath(), QByteArray::number(helper->processId()) + '\n');
        return helper->processId();
    }

    // Runs stopAndConfirmDead to its answer, letting real time pass between virtual steps so
    // that signalled processes really end.
    std::optional<bool> confirmDead(WhatsAppDaemonController &c)
    {
        // Stays empty if no answer comes within 30 seconds. An empty optional equals neither true
        // nor false, so callers that compare it fail on silence as well as on a wrong answer.
        std::optional<bool> answer;
        c.stopAndConfirmDead([&](bool dead) { answer = dead; });
        eventually(
            [&] {
                m_scheduler.advance(50);
                return answer.has_value();
            },
            30000);
        return answer;
    }

    // Declaration order matters: the environment variable is built from the home's path, and the
    // controller, declared last, is destroyed before the scheduler and inspector it was given. The
    // short template also keeps the socket path within the limit of about a hundred bytes for Unix
    // sockets.
    QTemporaryDir m_home { QStringLiteral("/tmp/zwa-XXXXXX") };
    ScopedEnv m_config { "ZARVO_FAKE_COMPANION_CONFIG", m_home.filePath("companion.json").toUtf8().constData() };
    VirtualScheduler m_scheduler;
    ProcfsProcessInspector m_processes;
    QList<QProcess *> m_helpers;
    std::unique_ptr<WhatsAppDaemonController> m_controller;
};

TEST_F(WhatsAppDaemon, ASocketAfterThreeSecondsGivesRunningAtTheNextCheckAndAPollAtOnce)
{
    // No socket is configured, so the companion runs without one and the test's own service opens
    // it at a moment the test chooses.
    configure({ { "run_until_killed", true } });
    FakeWhatsAppService service;
    service.setReply(QStringLiteral("getConnectionStatus"), FakeRpcReply::ok({ { "state", "connecting" } }));
    writeFile(markerPath(), "reason=logged_out\n");

    WhatsAppDaemonController &c = controller();
    c.start();
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::starting));
    m_scheduler.advance(3000);
    EXPECT_EQ(c.status().kind, DaemonStatus::Kind::starting);
    ASSERT_TRUE(service.listen(socketPath())) << service.errorString().toStdString();
    // Checks fall on multiples of 150 ms, and the one at 3000 ran before the socket existed. The
    // next is due at 3150, so 3149 must still read as starting.
    m_scheduler.advance(149);
    EXPECT_EQ(c.status().kind, DaemonStatus::Kind::starting) << "checks come every 150 ms";
    m_scheduler.advance(1);
    ASSERT_EQ(c.status().kind, DaemonStatus::Kind::running);
    EXPECT_EQ(c.status().pid, qint32(*c.supervisor().processId()));

    // The first poll pass calls at once.
    ASSERT_TRUE(eventually([&] { return c.baileysState() == QStringLiteral("connecting"); }, 10000));
    EXPECT_EQ(service.requests(QStringLiteral("getConnectionStatus")).size(), 1);
    EXPECT_EQ(c.recoveryState(), WhatsAppRecoveryState::parse(QStringLiteral("reason=logged_out")));

    // Then every 5 s, following the service.
    service.setReply(QStringLiteral("getConnectionStatus"), FakeRpcReply::ok({ { "state", "connected" } }));
    m_scheduler.advance(4999);
    // Gives real time for a request sent too early to arrive; without it the count could be read
    // before a wrong call showed up.
    QTest::qWait(50);
    EXPECT_EQ(service.requests(QStringLiteral("getConnectionStatus")).size(), 1);
    m_scheduler.advance(1);
    ASSERT_TRUE(eventually([&] { return c.baileysState() == QStringLiteral("connected"); }, 10000));

    // A failed call leaves the state as it was.
    service.setReply(QStringLiteral("getConnectionStatus"), FakeRpcReply::error(-32000, "busy"));
    // One call came at once, one after 5 s, and this pass makes the third. Waiting for the count
    // shows that the failing call was really made before the state is compared.
    m_scheduler.advance(5000);
    ASSERT_TRUE(eventually([&] { return service.requests(QStringLiteral("getConnectionStatus")).size() == 3; }));
    QTest::qWait(50);
    EXPECT_EQ(c.baileysState(), QStringLiteral("connected"));

    // Stopping forgets the connection state and keeps the marker as last read.
    bool stopped = false;
    c.stop([&] { stopped = true; });
    // The connection state is gone as soon as stop() returns, before the process has ended and the
    // callback has run.
    EXPECT_FALSE(c.baileysState());
    ASSERT_TRUE(eventually([&] {
        m_scheduler.advance(100);
        return stopped;
    }));
    EXPECT_EQ(c.status(), DaemonStatus::stopped());
    EXPECT_FALSE(c.baileysState());
    EXPECT_TRUE(c.recoveryState());
    const auto calls = service.requests(QStringLiteral("getConnectionStatus")).size();
    // Four poll periods, so a timer left running would have added calls.
    m_scheduler.advance(20'000);
    QTest::qWait(50);
    EXPECT_EQ(service.requests(QStringLiteral("getConnectionStatus")).size(), calls) << "no poll after a stop";
}

TEST_F(WhatsAppDaemon, NoSocketInTenSecondsStaysStartingWithATextAndItsExitIsStillBackedOff)
{
    configure({ { "run_until_killed", true } });
    WhatsAppDaemonController &c = controller();
    c.start();
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::starting));
    // Both sides of the ten-second limit are tested: 9900 ms is just short of it and 10100 ms just
    // past it. Giving up sets only the error text; the status stays the same and the process is
    // left running.
    m_scheduler.advance(9900);
    EXPECT_FALSE(c.lastError());
    m_scheduler.advance(200);
    EXPECT_EQ(c.status(), DaemonStatus::starting());
    EXPECT_EQ(c.lastError(), WhatsAppDaemonController::kDidNotFinishStarting);

    // A socket that comes later is no longer looked for.
    writeFile(socketPath(), "");
    m_scheduler.advance(60'000);
    EXPECT_EQ(c.status(), DaemonStatus::starting());

    // The controller did not ask for this end, so it counts as a crash and leads to a relaunch,
    // even though the socket search had already been given up.
    ASSERT_EQ(::kill(pid_t(*c.supervisor().processId()), SIGKILL), 0);
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::backingOff));
    EXPECT_EQ(c.status(), DaemonStatus::backingOff(1, 1));

    // The relaunch finds the socket at its first check; the text goes with the confirmation.
    m_scheduler.advance(1000);
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::starting));
    // The empty file written earlier is still there and nothing listens on it, so running is
    // confirmed by the path existing, not by an answer.
    m_scheduler.advance(150);
    EXPECT_EQ(c.status().kind, DaemonStatus::Kind::running);
    EXPECT_FALSE(c.lastError());
}

TEST_F(WhatsAppDaemon, ThePollReadsTheMarkerEveryFiveSecondsButCallsOnlyWhileRunning)
{
    // Here the companion itself opens the socket and answers the calls, logging them to a file.
    // The test counts calls by lines in that log, and a log that does not exist yet counts as
    // none.
    configure({ { "run_until_killed", true }, { "socket", socketPath().toStdString() },
        { "rpc",
            { { "methods", { { "getConnectionStatus", { { "result", { { "state", "connected" } } } } } } },
                { "log", rpcLogPath().toStdString() } } } });
    const auto calls = [&] {
        QFile file(rpcLogPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    bool suppressed = false;
    WhatsAppDaemonController &c = controller();
    c.setSuppressedCheck([&] { return suppressed; });
    c.start();
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::starting));
    // Waiting for the file before moving the clock means that a single 150 ms check is enough to
    // reach running.
    ASSERT_TRUE(eventually([&] { return QFile::exists(socketPath()); }, 10000));
    m_scheduler.advance(150);
    ASSERT_EQ(c.status().kind, DaemonStatus::Kind::running);
    // The socket file may come a moment before the stand-in answers on it: passes go on until one
    // gets through.
    ASSERT_TRUE(eventually(
        [&] {
            m_scheduler.advance(100);
            return c.baileysState() == QStringLiteral("connected");
        },
        20000));
    // The number of passes needed above varies from run to run, so the count is kept as a baseline
    // and only its growth is checked later.
    const auto callsWhileRunning = calls();
    EXPECT_GE(callsWhileRunning, 1);
    EXPECT_FALSE(c.recoveryState());

    // The kill switch refuses a start: the status reads stopped while the process and the poll go on.
    suppressed = true;
    c.start();
    ASSERT_EQ(c.status(), DaemonStatus::stopped());
    writeFile(markerPath(), "reason=session_unreadable\n");
    // One poll period brings the marker in and the next notices its removal. These two passes also
    // show that polling went on, which gives the unchanged call count below its meaning.
    m_scheduler.advance(5000);
    ASSERT_TRUE(eventually([&] { return c.recoveryState().has_value(); }, 10000));
    EXPECT_EQ(c.recoveryState()->reason, WhatsAppRecoveryReason::SessionUnreadable);
    QFile::remove(markerPath());
    m_scheduler.advance(5000);
    ASSERT_TRUE(eventually([&] { return !c.recoveryState().has_value(); }, 10000));
    EXPECT_EQ(calls(), callsWhileRunning) << "no call while the status is not running";
}

TEST(WhatsAppDaemonIdentity, OnlyTheServiceOrTheBackendInItsWhatsAppRoleCounts)
{
    // The file name of the first argument decides, compared exactly and with case. The backend
    // also needs its role as an argument of its own, so the grep line, which has both words in one
    // search text, does not count; nor does a log path that merely contains the service's name.
    const struct {
        QStringList arguments;
        bool service;
    } cases[] = {
        { { "/opt/zarvo/pelta-drafts-daemon" }, true },
        { { "pelta-drafts-daemon", "--verbose" }, true },
        { { "/opt/zarvo/lumaro-backend", "whatsapp-daemon" }, true },
        { { "/opt/zarvo/lumaro-backend", "--role=whatsapp-daemon" }, true },
        { { "/opt/zarvo/lumaro-backend", "zarvo-remote-host" }, false },
        { { "/usr/bin/pelta-drafts-daemon-old" }, false },
        { { "/usr/bin/less", "/home/u/.orrin-mcp/logs/pelta-drafts-daemon.log" }, false },
        { { "/usr/bin/grep", "lumaro-backend whatsapp-daemon" }, false },
        { { "/usr/bin/Pelta-Drafts-Daemon" }, false },
        { {}, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(WhatsAppDaemonController::commandLineLooksLikeWhatsAppDaemon(c.arguments), c.service)
            << c.arguments.join(' ').toStdString();
}

TEST_F(WhatsAppDaemon, AStaleServiceIsReapedBeforeTheAnswerIsDead)
{
    // Lies outside the companion folder, so the process can be recognised only by its name and the
    // pid file, not by where it was started from.
    const QString stray = QDir(m_home.filePath(QStringLiteral("old"))).filePath(QStringLiteral("pelta-drafts-daemon"));
    QDir().mkpath(QFileInfo(stray).path());
    ASSERT_TRUE(QFile::link(fakeCompanionPath(), stray));
    const qint64 pid = startStrayProcess(stray);
    // Gives the reaper a leftover socket as well, so that the removal of both files can be
    // checked.
    writeFile(socketPath(), "");

    EXPECT_EQ(confirmDead(controller()), true);
    // The stray is a child of the test, and QProcess learns of its end through the event loop,
    // which may be later than the controller's answer.
    EXPECT_TRUE(eventually([&] { return m_helpers.first()->state() == QProcess::NotRunning; }, 10000));
    EXPECT_FALSE(QFile::exists(pidPath()));
    EXPECT_FALSE(QFile::exists(socketPath()));
    EXPECT_FALSE(m_processes.isAlive(pid_t(pid)));
}

TEST_F(WhatsAppDaemon, TheAnswerIsFalseWhileTheOwnProcessStillRuns)
{
    // With SIGTERM ignored, the stop has to wait out its grace period and go on to SIGKILL.
    configure({ { "run_until_killed", true }, { "ignore_sigterm", true } });
    WhatsAppDaemonController &c = controller();
    c.start();
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::starting));
    std::optional<bool> answer;
    c.stopAndConfirmDead([&](bool dead) { answer = dead; });
    // SIGTERM is ignored; SIGKILL comes at 5 s, and 200 ms later the process has not been seen
    // to end yet (no event has been handled in between).
    m_scheduler.advance(5300);
    // The 5300 ms cover the 5000 before SIGKILL and the 200 after it, with 100 to spare. Comparing
    // with false also proves that an answer came, since an empty optional would not match.
    EXPECT_EQ(answer, false);
    // The status follows the request to stop; only the answer tells whether the process is really
    // gone.
    EXPECT_EQ(c.status(), DaemonStatus::stopped());
}

TEST_F(WhatsAppDaemon, AProcessNamedInThePidFileIsLeftAloneUnlessKnownToBeNoService)
{
    // The answer concerns the service, not the pid. If the owner or the arguments cannot be read,
    // a service cannot be ruled out and the answer is false. A foreign owner or another program
    // rules it out, so the answer is true although the process lives on.
    const struct {
        const char *name;
        std::optional<uid_t> owner;
        std::optional<QStringList> arguments;
        bool dead;
    } cases[] = {
        { "owner unreadable", std::nullopt, QStringList { "/opt/pelta-drafts-daemon" }, false },
        { "arguments unreadable", ::getuid(), std::nullopt, false },
        { "both unreadable", std::nullopt, std::nullopt, false },
        { "another program of this user", ::getuid(), QStringList { "/usr/bin/vim", "notes.txt" }, true },
        { "the backend in another role", ::getuid(), QStringList { "/opt/lumaro-backend", "zarvo-remote-host" },
            true },
        { "another user's service", ::getuid() + 1, QStringList { "/opt/pelta-drafts-daemon" }, true },
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        ScriptedIdentity identity;
        identity.owner = test.owner;
        identity.arguments = test.arguments;
        // Makes the next controller() call build a new one with this round's identity. The process
        // is real each time; only what is reported about its owner and arguments differs.
        m_controller.reset();
        const qint64 pid = startStrayProcess(fakeCompanionPath());
        writeFile(socketPath(), "");

        EXPECT_EQ(confirmDead(controller(&identity)), test.dead);
        // Neither the reaper nor the answer touched the process or its files.
        EXPECT_TRUE(m_processes.isAlive(pid_t(pid)));
        EXPECT_TRUE(QFile::exists(pidPath()));
        EXPECT_TRUE(QFile::exists(socketPath()));
        // The controller goes before the identity it was given leaves scope at the end of the
        // round.
        m_controller.reset();
    }
}

TEST_F(WhatsAppDaemon, NoOrAnEmptyPidFileMeansNothingIsLeft)
{
    // The null array means no file at all, while the other two leave a file without a usable pid.
    // Zero must not pass for one, because kill() with pid 0 signals the caller's whole process
    // group.
    for (const QByteArray &content : { QByteArray(), QByteArray("0\n"), QByteArray("letters") }) {
        QFile::remove(pidPath());
        if (!content.isNull())
            writeFile(pidPath(), content);
        EXPECT_EQ(confirmDead(controller()), true) << content.toStdString();
    }
}

} // namespace

namespace {

// An installed application (<prefix>/bin/zarvo) starts the service from <prefix>/libexec/zarvo,
// where the installation puts its companions, ahead of the prefix itself.
TEST_F(WhatsAppDaemon, AnInstalledApplicationStartsTheServiceFromLibexec)
{
    configure({ { "run_until_killed", true } });
    // Takes away the copy the fixture installed, so the search has to go beyond the companion
    // folder.
    QFile::remove(QDir(companionFolder()).filePath(QStringLiteral("pelta-drafts-daemon")));
    const QString libexec = m_home.filePath(QStringLiteral("app/libexec/zarvo"));
    ASSERT_TRUE(QDir().mkpath(libexec));
    const QString installed = QDir(libexec).filePath(QStringLiteral("pelta-drafts-daemon"));
    ASSERT_TRUE(QFile::link(fakeCompanionPath(), installed));
    // A second usable copy in the prefix itself; without it the test would pass even if the prefix
    // were searched first.
    ASSERT_TRUE(QFile::link(fakeCompanionPath(), m_home.filePath(QStringLiteral("app/pelta-drafts-daemon"))));

    WhatsAppDaemonController &c = controller();
    EXPECT_EQ(c.supervisor().resolveDaemonBinary(), installed);
    c.start();
    ASSERT_TRUE(waitForKind(DaemonStatus::Kind::starting));
    const std::optional<qint64> pid = c.supervisor().processId();
    ASSERT_TRUE(pid);
    // Read back from the running process. The first argument must be the link's path and not its
    // target's, because later recognition relies on that file name.
    const std::optional<QStringList> arguments = m_processes.commandLine(pid_t(*pid));
    ASSERT_TRUE(arguments && !arguments->isEmpty());
    EXPECT_EQ(arguments->first(), installed) << "started by the name it is known by";
}

// Without the service's program a start ends at once; the reason goes to the pairing window and
// to every send that then finds no service, and a later run without the controller forgets it.
TEST_F(WhatsAppDaemon, AStartWithoutTheProgramSaysSoToThePairingWindowAndToSends)
{
    QFile::remove(QDir(companionFolder()).filePath(QStringLiteral("pelta-drafts-daemon")));
    controller().start();
    // No waiting is needed: the missing program is noticed within start() itself, and no process
    // or timer is involved.
    EXPECT_EQ(controller().status().kind, DaemonStatus::Kind::idle);
    EXPECT_EQ(controller().serviceControl().notRunningReason(), WhatsAppServiceAvailability::kServiceMissing);
    // This error is made without any reference to the controller, so the reason reaches it through
    // text shared by the whole process.
    EXPECT_EQ(WhatsAppRPCClient::RPCError::daemonNotInstalled().userFacingMessage(
                  WhatsAppRPCClient::RPCError::SendContext::Draft),
        WhatsAppServiceAvailability::kServiceMissing);
    // Destroying the controller has to clear that shared text, or later sends would still give
    // this reason.
    m_controller.reset();
    EXPECT_EQ(WhatsAppServiceAvailability::published(), QString());
}

} // namespace
