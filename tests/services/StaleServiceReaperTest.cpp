#include "services/StaleServiceReaper.h"

#include "platform/ProcfsProcessInspector.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace zarvo;

namespace {

void writeContents(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(StaleServiceReaper, PidFileTable)
{
    struct Case {
        const char *text;
        std::optional<qint32> pid;
    };
    const Case cases[] = {
        { "  123 \n", 123 }, { "+7", 7 }, { "-3", -3 }, { "0", 0 }, { "abc", std::nullopt },
        { "", std::nullopt }, { "12x", std::nullopt }, { "1 2", std::nullopt },
        { "99999999999", std::nullopt }, // beyond 32 bits
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("daemon.pid");
    for (const Case &c : cases) {
        writeContents(path, c.text);
        EXPECT_EQ(StaleServiceReaper::readPidFile(path), c.pid) << c.text;
    }
    EXPECT_EQ(StaleServiceReaper::readPidFile(dir.filePath("missing")), std::nullopt);
}

TEST(StaleServiceReaper, ArgumentNameTable)
{
    struct Case {
        QStringList arguments;
        bool matches;
    };
    const Case cases[] = {
        { { "/opt/zarvo/orrin-drafts-daemon" }, true },
        { { "orrin-drafts-daemon" }, true },
        { { "/usr/bin/python3", "/opt/zarvo/orrin-drafts-daemon", "--verbose" }, true },
        { { "vim", "/home/u/.orrin-mcp/logs/orrin-drafts-daemon.log" }, false },
        { { "/opt/x/orrin-drafts-daemon-old" }, false },
        { { "less", "orrin-drafts-daemon2" }, false },
        { { "/opt/orrin-drafts-daemon/other" }, false }, // a folder of that name is not the program
        { {}, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(StaleServiceReaper::hasArgumentNamed(c.arguments, "orrin-drafts-daemon"), c.matches)
            << c.arguments.join(' ').toStdString();
}

// A process recorded in the pid file: the fake companion started under a given program name and
// arguments, as an earlier run's service or an unrelated program would be.
class Reaper : public ::testing::Test {
protected:
    Reaper()
    {
        m_pidFile = m_dir.filePath("daemon.pid");
        m_socket = m_dir.filePath("daemon.sock");
        StaleServiceReaper::Config config;
        config.pidFile = m_pidFile;
        config.socketFile = m_socket;
        config.isService = [](const QStringList &args) {
            return StaleServiceReaper::hasArgumentNamed(args, "orrin-drafts-daemon");
        };
        config.logLine = [this](const QString &line) { m_lines << line; };
        m_reaper = std::make_unique<StaleServiceReaper>(config, m_scheduler, m_processes);
    }

    ~Reaper() override
    {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }

    // Returns once the process has set up its signal handling (it prints a line after that) or
    // has ended.
    qint64 startRecorded(const QString &programName, const QStringList &arguments)
    {
        const QString program = m_dir.filePath(programName);
        EXPECT_TRUE(QFile::link(fakeCompanionPath(), program));
        m_process = std::make_unique<QProcess>();
        m_process->start(program,
            QStringList(arguments) << "--stdout"
                                   << "ready");
        EXPECT_TRUE(m_process->waitForStarted(5000));
        const qint64 pid = m_process->processId();
        EXPECT_TRUE(eventually(
            [&] { return m_process->state() == QProcess::NotRunning || m_process->canReadLine(); }));
        writeContents(m_pidFile, QByteArray::number(pid) + "\n");
        writeContents(m_socket, "");
        return pid;
    }

    QTemporaryDir m_dir;
    ScopedEnv m_noConfig { "ZARVO_FAKE_COMPANION_CONFIG", nullptr };
    QString m_pidFile;
    QString m_socket;
    VirtualScheduler m_scheduler;
    ProcfsProcessInspector m_processes;
    QStringList m_lines;
    std::unique_ptr<StaleServiceReaper> m_reaper;
    std::unique_ptr<QProcess> m_process;
};

TEST_F(Reaper, AStaleServiceIgnoringSigtermIsKilledAndItsFilesGo)
{
    const qint64 pid = startRecorded("orrin-drafts-daemon", { "--run-until-killed", "--ignore-sigterm" });
    bool done = false;
    m_reaper->reap([&] { done = true; });
    EXPECT_EQ(m_lines,
        QStringList { QStringLiteral("[controller] reaping stale daemon at PID %1 before launch").arg(pid) });
    QTest::qWait(100);
    m_scheduler.advance(StaleServiceReaper::kTermGraceMs - 100);
    EXPECT_EQ(m_process->state(), QProcess::Running) << "no SIGKILL within the grace period";
    EXPECT_FALSE(done);
    m_scheduler.advance(100);
    EXPECT_EQ(m_lines.last(),
        QStringLiteral("[controller] stale daemon %1 ignored SIGTERM, sending SIGKILL").arg(pid));
    ASSERT_TRUE(m_process->waitForFinished(5000));
    EXPECT_EQ(m_process->exitStatus(), QProcess::CrashExit);
    m_scheduler.advance(StaleServiceReaper::kAfterKillMs);
    EXPECT_TRUE(done);
    EXPECT_FALSE(QFile::exists(m_pidFile));
    EXPECT_FALSE(QFile::exists(m_socket));
}

TEST_F(Reaper, AStaleServiceEndingOnSigtermIsNotKilled)
{
    startRecorded("orrin-drafts-daemon", { "--run-until-killed" });
    bool done = false;
    m_reaper->reap([&] { done = true; });
    ASSERT_TRUE(m_process->waitForFinished(5000));
    m_scheduler.advance(StaleServiceReaper::kPollMs);
    EXPECT_TRUE(done);
    EXPECT_EQ(m_lines.size(), 1);
    EXPECT_FALSE(QFile::exists(m_pidFile));
}

TEST_F(Reaper, SparesWhatIsNotTheService)
{
    struct Case {
        const char *name;
        const char *program;
        QStringList arguments;
    };
    const Case cases[] = {
        { "an editor on the service's log", "vi", { "--run-until-killed", "/tmp/orrin-drafts-daemon.log" } },
        { "the name inside a longer word", "orrin-drafts-daemon-helper", { "--run-until-killed" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startRecorded(c.program, c.arguments);
        bool done = false;
        m_reaper->reap([&] { done = true; });
        EXPECT_TRUE(done) << "nothing to wait for";
        m_scheduler.advance(10'000);
        EXPECT_FALSE(m_process->waitForFinished(200));
        EXPECT_TRUE(m_lines.isEmpty());
        EXPECT_TRUE(QFile::exists(m_pidFile));
        EXPECT_TRUE(QFile::exists(m_socket));
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
}

TEST_F(Reaper, AnEndedOrInvalidRecordSignalsNothing)
{
    startRecorded("orrin-drafts-daemon", {});
    // The pid now names nothing (or, later, another process).
    ASSERT_TRUE(m_process->state() == QProcess::NotRunning || m_process->waitForFinished(5000));
    for (const QByteArray &text :
        { QByteArray(), QByteArray("0"), QByteArray("letters"), QByteArray("-1") }) {
        if (!text.isNull())
            writeContents(m_pidFile, text);
        bool done = false;
        m_reaper->reap([&] { done = true; });
        EXPECT_TRUE(done);
        EXPECT_TRUE(QFile::exists(m_pidFile)) << text.toStdString();
        EXPECT_TRUE(QFile::exists(m_socket));
    }
    EXPECT_TRUE(m_lines.isEmpty());
}

} // namespace
