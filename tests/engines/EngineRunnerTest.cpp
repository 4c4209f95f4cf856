/*
 * Runs a fake companion program through the engine runner and checks what a capture returns: exit
 * status, standard output and standard error on completion, or an error message. A nonzero exit
 * still counts as a completed run. Failure to start, a refused argument, a timeout and too much
 * output are errors instead. A FakeEngine must stay alive during the capture, since it holds the
 * configuration file and the variable that names it.
 */
#include "engines/EngineRunner.h"

#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The fake companion answering with the given configuration.
struct FakeEngine {
    TempHome home;
    QString config = home.file("fake.json");
    std::unique_ptr<ScopedEnv> env;

    explicit FakeEngine(const QByteArray &json)
    {
        QFile file(config);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is recorded and the test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        file.close();
        env = std::make_unique<ScopedEnv>("ZARVO_FAKE_COMPANION_CONFIG", config.toUtf8().constData());
    }
};

const QString kPrefix = QStringLiteral("Couldn't start the recommendation engine: ");

TEST(EngineRunner, AnEngineFillingStandardErrorFirstStillCompletes)
{
    // 64 KiB of standard error before any standard output: more than a pipe holds.
    FakeEngine fake(R"({"stderr_fill_bytes": 65536, "stdout": ["{\"ok\": true}"], "exit_code": 3})");
    // Reading standard output to its end before touching standard error would deadlock here, with
    // the engine blocked on a full pipe.
    const auto run = EngineRunner(kPrefix).capture(fakeCompanionPath(), {});
    ASSERT_TRUE(run) << run.error->message.toStdString();
    EXPECT_EQ(run.value->exitStatus, 3);
    EXPECT_EQ(run.value->stdoutData, "{\"ok\": true}\n");
    // Standard error is cut to its limit without failing the run, unlike standard output.
    EXPECT_EQ(run.value->stderrText.size(), EngineRunner::kMaxStderrBytes);
}

TEST(EngineRunner, AnEngineThatCannotStartFailsWithThePrefix)
{
    TempHome home;
    const auto run = EngineRunner(kPrefix).capture(home.file("no-such-engine"), {});
    ASSERT_FALSE(run);
    EXPECT_TRUE(run.error->message.startsWith(kPrefix)) << run.error->message.toStdString();
    // A message longer than the prefix shows that a reason follows it.
    EXPECT_GT(run.error->message.size(), kPrefix.size());
}

TEST(EngineRunner, AnArgumentWithNulIsRefusedBeforeAnythingRuns)
{
    TempHome home;
    const QString record = home.file("argv.jsonl");
    FakeEngine fake(QByteArray(R"({"record": ")") + record.toUtf8() + "\"}");
    // The explicit length of 3 keeps the NUL inside the string. Program arguments end at the first
    // NUL, so the engine would receive only "a".
    const auto run = EngineRunner(kPrefix).capture(fakeCompanionPath(), { QStringLiteral("--canon"), QString::fromUtf16(u"a\0b", 3) });
    ASSERT_FALSE(run);
    EXPECT_TRUE(run.error->message.contains("NUL"));
    EXPECT_FALSE(QFile::exists(record)) << "nothing was started";
}

TEST(EngineRunner, AHungEngineIsStoppedByTheWatchdogAndFails)
{
    // It ignores SIGTERM too, so only the KILL that follows ends it.
    FakeEngine fake(R"({"run_until_killed": true, "ignore_sigterm": true})");
    // The limit of 500 milliseconds replaces the default so that the test does not wait long.
    const auto run = EngineRunner(kPrefix, 500).capture(fakeCompanionPath(), {});
    ASSERT_FALSE(run);
    EXPECT_TRUE(run.error->message.contains("didn't finish")) << run.error->message.toStdString();
}

TEST(EngineRunner, OutputPastTheCapFailsInsteadOfBeingCut)
{
    // One line just over the cap.
    const QByteArray line = QByteArray(EngineRunner::kMaxStdoutBytes, 'x');
    // The fake ends the line with a newline, which makes the output one byte longer than
    // kMaxStdoutBytes.
    FakeEngine fake("{\"stdout\": [\"" + line + "\"]}");
    const auto run = EngineRunner(kPrefix).capture(fakeCompanionPath(), {});
    ASSERT_FALSE(run);
    EXPECT_TRUE(run.error->message.contains("MiB")) << run.error->message.toStdString();
}

} // namespace
} // namespace zarvo
