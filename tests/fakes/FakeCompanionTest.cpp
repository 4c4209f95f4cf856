/*
 * Checks the fake companion executable on its own: what it prints and records, how it exits, and
 * how it behaves as a long-running service. A test starts it through the fixture's start(), with
 * command line options, a JSON configuration or both, then watches its streams, its files and its
 * exit status. Where a test has to act on a running child, it first waits for a line of output or
 * a file that shows the child has got far enough.
 */
#include "support/FakeExecutables.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>

using namespace zarvo;
using nlohmann::json;

namespace {

// Gives each test a folder of its own and a way to start the fake with a controlled environment.
class FakeCompanion : public ::testing::Test {
protected:
    // Returns as soon as the process has started, so callers wait for its end themselves. A
    // configuration is written to one fixed path in the folder, so a later start with another
    // configuration replaces the earlier one.
    std::unique_ptr<QProcess> start(const QStringList &arguments,
        const QString &program = fakeCompanionPath(), const std::optional<json> &config = std::nullopt)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the shell that runs the tests would otherwise configure the
        // children that are meant to have arguments only.
        env.remove("ZARVO_FAKE_COMPANION_CONFIG");
        if (config) {
            // The file object ends with this block, which flushes the JSON before the process is
            // started below.
            QFile file(m_dir.filePath("companion.json"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::fromStdString(config->dump()));
            env.insert("ZARVO_FAKE_COMPANION_CONFIG", file.fileName());
        }
        env.insert("ZARVO_SAMPLE", "sample value");
        process->setProcessEnvironment(env);
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // A missing file and an empty one both give an empty array, so a comparison with expected
    // content fails in either case.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(FakeCompanion, PrintsAndExitsAsToldByArgumentsOrConfiguration)
{
    // All four ways of asking must give the same result. In the third, the argument's exit code 7
    // wins over the configured 1, while the configured output is kept.
    const struct {
        const char *name;
        QStringList arguments;
        std::optional<json> config;
    } cases[] = {
        { "arguments", { "--stdout", "one", "--stdout", "two", "--stderr", "oops", "--exit-code", "7" },
            std::nullopt },
        { "configuration", {},
            json({ { "stdout", { "one", "two" } }, { "stderr", { "oops" } }, { "exit_code", 7 } }) },
        { "arguments over configuration", { "--exit-code", "7" },
            json({ { "stdout", { "one", "two" } }, { "stderr", { "oops" } }, { "exit_code", 1 } }) },
        { "unknown words are ignored",
            { "zarvo-remote-host", "--port", "9", "--exit-code", "7", "--stdout", "one", "--stdout", "two",
                "--stderr", "oops" },
            std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto process = start(c.arguments, fakeCompanionPath(), c.config);
        ASSERT_TRUE(process->waitForFinished(5000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 7);
        EXPECT_EQ(process->readAllStandardOutput(), "one\ntwo\n");
        EXPECT_EQ(process->readAllStandardError(), "oops\n");
    }

    // A malformed option or configuration is refused clearly.
    for (const auto &bad :
        { std::pair<QStringList, std::optional<json>> { { "--exit-code", "x" }, std::nullopt },
            { {}, json({ { "exit_cod", 1 } }) } }) {
        // The first case has a value that is not a number, the second a misspelt key. Both must be
        // refused, not ignored as unknown words on the command line are.
        auto process = start(bad.first, fakeCompanionPath(), bad.second);
        ASSERT_TRUE(process->waitForFinished(5000));
        EXPECT_EQ(process->exitCode(), 64);
        EXPECT_TRUE(process->readAllStandardError().startsWith("zarvo-fake-companion: "));
    }
}

TEST_F(FakeCompanion, ChoosesOptionsByTheNameItWasStartedAs)
{
    // A link to the same executable under another name. The by_name entry for that name gives exit
    // code 5, and a start under the usual name falls back to the outer 1.
    const QString daemon = m_dir.filePath("pelta-drafts-daemon");
    ASSERT_TRUE(QFile::link(fakeCompanionPath(), daemon));
    const json config
        = { { "exit_code", 1 }, { "by_name", { { "pelta-drafts-daemon", { { "exit_code", 5 } } } } } };
    const QString record = m_dir.filePath("record.jsonl");

    auto named = start({ "--record", record, "--record-env", "ZARVO_SAMPLE", "--record-env", "ZARVO_UNSET" },
        daemon, config);
    // Read while the process object still has its child, since QProcess gives 0 once the process
    // has ended.
    const qint64 pid = named->processId();
    ASSERT_TRUE(named->waitForFinished(5000));
    EXPECT_EQ(named->exitCode(), 5);
    auto plain = start({}, fakeCompanionPath(), config);
    ASSERT_TRUE(plain->waitForFinished(5000));
    EXPECT_EQ(plain->exitCode(), 1);

    // The whole file parses as one JSON value because only the first of the two starts was told to
    // record.
    const json entry = json::parse(readFile(record).toStdString());
    EXPECT_EQ(entry["argv"][0], daemon.toStdString());
    // The program's path and six arguments. The path is that of the link, not of the file it
    // points to.
    EXPECT_EQ(entry["argv"].size(), 7u);
    EXPECT_EQ(entry["pid"], pid);
    EXPECT_EQ(entry["ppid"], QCoreApplication::applicationPid());
    // A variable that is not set is recorded as null, which keeps it apart from one that was not
    // asked about.
    EXPECT_EQ(entry["env"], json({ { "ZARVO_SAMPLE", "sample value" }, { "ZARVO_UNSET", nullptr } }));
}

TEST_F(FakeCompanion, RunsAsAServiceUntilStopped)
{
    const QString pidFile = m_dir.filePath("daemon.pid");
    const QString socketPath = m_dir.filePath("daemon.sock");
    // A Unix socket cannot be bound to a path that exists, so the fake has to clear this file
    // before it can listen.
    QFile stale(socketPath); // left behind by an earlier run
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    auto service
        = start({ "--run-until-killed", "--pid-file", pidFile, "--socket", socketPath, "--stdout", "ready" });
    // The printed line is the sign that the service is ready, so the pid file and the socket are
    // looked at only after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->canReadLine(); }, 5000));
    EXPECT_EQ(readFile(pidFile), QByteArray::number(service->processId()));

    QLocalSocket client;
    client.connectToServer(socketPath);
    EXPECT_TRUE(client.waitForConnected(5000)) << client.errorString().toStdString();
    EXPECT_FALSE(service->waitForFinished(100));

    // SIGTERM ends it by that signal and takes the socket file with it.
    service->terminate();
    ASSERT_TRUE(service->waitForFinished(5000));
    // On Unix, QProcess reports death by a signal as CrashExit with the signal's number as the
    // exit code. An ordinary exit after catching SIGTERM would fail here.
    EXPECT_EQ(service->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(service->exitCode(), SIGTERM);
    EXPECT_FALSE(QFile::exists(socketPath));
}

TEST_F(FakeCompanion, CanIgnoreSigtermDieBySignalAndWait)
{
    auto stubborn = start({ "--run-until-killed", "--ignore-sigterm", "--stdout", "up" });
    // Waiting for the line keeps SIGTERM from arriving while the process is still starting up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stubborn->canReadLine(); }, 5000));
    stubborn->terminate();
    EXPECT_FALSE(stubborn->waitForFinished(200));
    stubborn->kill();
    ASSERT_TRUE(stubborn->waitForFinished(5000));
    EXPECT_EQ(stubborn->exitCode(), SIGKILL);

    auto crashing = start({ "--die-by-signal", "SIGSEGV" });
    ASSERT_TRUE(crashing->waitForFinished(5000));
    EXPECT_EQ(crashing->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(crashing->exitCode(), SIGSEGV);

    // Started before the process, so the time covers its whole life. Only the lower limit is
    // checked, which a slow machine cannot break.
    QElapsedTimer timer;
    timer.start();
    auto delayed = start({ "--delay-ms", "150", "--exit-code", "2" });
    ASSERT_TRUE(delayed->waitForFinished(5000));
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_EQ(delayed->exitCode(), 2);

    // The pid file and socket appear only after the ready delay, one long enough that a busy
    // machine does not run past it before the first look.
    const QString pidFile = m_dir.filePath("late.pid");
    auto late = start({ "--ready-delay-ms", "2000", "--pid-file", pidFile, "--run-until-killed" });
    EXPECT_FALSE(QFile::exists(pidFile));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pidFile); }, 30000));
    late->kill();
    late->waitForFinished(5000);

    // A gated fake lives, whatever its delay, until its file is made, then ends with its code.
    const QString gate = m_dir.filePath("gate");
    // With a delay of 0 the process would end at once if the gate did not hold it. Its line is
    // printed before the wait, so the test can see it running.
    auto gated = start({ "--wait-for-file", gate, "--delay-ms", "0", "--exit-code", "3", "--stdout", "up" });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gated->canReadLine(); }, 30000));
    EXPECT_EQ(gated->state(), QProcess::Running);
    QFile made(gate);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    ASSERT_TRUE(gated->waitForFinished(30000));
    EXPECT_EQ(gated->exitCode(), 3);
}

TEST_F(FakeCompanion, TalksJsonLinesOnItsStandardStreams)
{
    const QString stdinLog = m_dir.filePath("stdin.log");
    auto host = start({ "zarvo-remote-host", "--reply-to-stdin", R"({"status":"online"})", "--echo-stdin",
        "--stdin-log", stdinLog, "--exit-on-stdin-eof", "--exit-code", "3" });
    const QByteArray startLine = R"({"origin":"https://relay.example","host":"h1","credential":"c"})"
                                 "\n";
    // The line goes out in two pieces. The wait runs the event loop, which lets QProcess send the
    // first ten bytes before the rest is queued, so the fake has to join them before it echoes and
    // replies.
    host->write(startLine.left(10));
    QTest::qWait(30);
    host->write(startLine.mid(10));
    // The reply is 19 characters and a newline, hence 20 bytes on top of the echoed line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->bytesAvailable() >= startLine.size() + 20; }, 5000));
    EXPECT_EQ(host->readAllStandardOutput(),
        startLine
            + R"({"status":"online"})"
              "\n");
    EXPECT_EQ(host->state(), QProcess::Running);

    // Text without a newline is not echoed until closing the channel brings end of file, which
    // also ends the process with its code 3.
    host->write("partial");
    host->closeWriteChannel();
    ASSERT_TRUE(host->waitForFinished(5000));
    EXPECT_EQ(host->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host->exitCode(), 3);
    EXPECT_EQ(host->readAllStandardOutput(), "partial\n"); // the unfinished line is echoed at the end
    EXPECT_EQ(readFile(stdinLog), startLine + "partial"); // the raw bytes, as written
}

} // namespace
