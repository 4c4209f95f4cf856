/*
 * Runs the generator controller against a fake engine and checks the state, the analytics events
 * and the files that a run leaves behind. A typical test sets the fake's scenario, makes a
 * controller through RunnerFixture, calls generate() and then waits in settled(), because the
 * engine is a separate process that ends in its own time. The engine's time limit, by contrast,
 * counts on a virtual scheduler that moves when a test advances it. Further tests put a state in
 * place with preview(), or check the default output folder and the search for the engine without
 * any run.
 */
#include "labs/recap/ChatterfoldGeneratorController.h"

#include "FakeRecapEngine.h"

#include "analytics/AnalyticsClient.h"
#include "engines/CompanionLocator.h"
#include "platform/PlatformWording.h"

#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <csignal>

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Controller = ChatterfoldGeneratorController;
using StateKind = Controller::State::Kind;

// Member order matters here. The analytics folder is made inside the engine's home, so engine
// comes first; the controller holds pointers to scheduler and analytics, so it comes last and is
// destroyed before them.
struct RunnerFixture {
    test::FakeRecapEngine engine;
    AnalyticsClient analytics { engine.home.mkdir("analytics") };
    VirtualScheduler scheduler;
    std::unique_ptr<Controller> controller;

    RunnerFixture() { analytics.setUserEnabled(true); }

    // Without arguments the controller gets the fake engine's path. Passing withEngine as false
    // makes the resolver return nothing, whatever the path, as if no engine were installed. The
    // returned reference is good until the next make() or a reset of controller, since the fixture
    // owns the object.
    Controller &make(std::optional<QString> binary = std::nullopt, bool withEngine = true)
    {
        Controller::Dependencies deps;
        const QString path = binary.value_or(engine.path);
        deps.binaryResolver = [withEngine, path]() -> std::optional<QString> {
            if (!withEngine)
                return std::nullopt;
            return path;
        };
        deps.outputDirectory = engine.outputFolder();
        deps.scheduler = &scheduler;
        deps.analytics = &analytics;
        controller = std::make_unique<Controller>(std::move(deps));
        return *controller;
    }

    // Returns false if the run is still going when the limit is reached. It is also true at once
    // when no run was started, so it says nothing about success; check the state afterwards.
    bool settled(int limitMs = 20000)
    {
        return eventually([this] { return !controller->isGenerating(); }, limitMs);
    }

    // The captured events in the order they were recorded, so a finished run reads as the start at
    // 0 and the outcome at 1.
    QList<AnalyticsEvent> events() const
    {
        QList<AnalyticsEvent> out;
        for (const auto &capture : analytics.captures())
            out << capture.event;
        return out;
    }
    // A missing property and one whose value isn't text both give an empty string. The index must
    // be that of an existing capture, which is why tests check the number of events first where it
    // could vary.
    QString property(int index, AnalyticsProperty key) const
    {
        const auto captures = analytics.captures();
        for (const auto &[name, value] : captures.at(index).properties) {
            if (name == toString(key))
                return value.text() ? *value.text() : QString();
        }
        return {};
    }
};

// The flag is added when names are left out; with names included, the arguments don't mention
// people at all.
TEST(ChatterfoldEngineContract, NamesAreLeftOutWithAThirdArgument)
{
    EXPECT_EQ(ChatterfoldEngineContract::arguments("/h/Downloads/chatterfold/chatterfold.html", true),
        (QStringList { "--out", "/h/Downloads/chatterfold/chatterfold.html" }));
    EXPECT_EQ(ChatterfoldEngineContract::arguments("/h/p.html", false), (QStringList { "--out", "/h/p.html", "--no-people" }));
}

TEST(ChatterfoldGeneratorController, EachWayTheEngineEndsGivesItsStateAndEvents)
{
    const QString fda = PlatformWording::chatterfoldDatabaseUnreadable();
    // Two things mark an unreadable database: exit status 3 by itself, or the full marker text on
    // stderr with another failing status. The cut-off "chatdb_open" must not match, and 200000
    // bytes ahead of the marker must neither hide it nor block the engine on a full pipe. A
    // process ended by a signal has no exit status of its own and is reported as code -1.
    const struct {
        const char *name;
        QJsonObject scenario;
        StateKind kind;
        QString reason;
        bool fdaMissing;
        QString category; // of the failure event
    } cases[] = {
        { "success", { { "page_html", "<p>story</p>" } }, StateKind::done, {}, false, {} },
        { "success without a page", {}, StateKind::done, {}, false, {} },
        { "status 2", { { "exit_code", 2 } }, StateKind::failed,
            "The Chatterfold engine exited with an error (code 2).", false, "unknown" },
        { "status 3, nothing on stderr", { { "exit_code", 3 } }, StateKind::failed, fda, true,
            "full_disk_access" },
        { "status 1 with the marker",
            { { "exit_code", 1 }, { "stderr", QJsonArray { "fatal: chatdb_open_failed (14)" } } },
            StateKind::failed, fda, true, "full_disk_access" },
        { "the marker after 200 KB of other text",
            { { "exit_code", 1 }, { "stderr_fill_bytes", 200000 },
                { "stderr", QJsonArray { "chatdb_open_failed" } } },
            StateKind::failed, fda, true, "full_disk_access" },
        { "status 1 with other text", { { "exit_code", 1 }, { "stderr", QJsonArray { "chatdb_open" } } },
            StateKind::failed, "The Chatterfold engine exited with an error (code 1).", false, "unknown" },
        { "killed by a signal", { { "die_by_signal", "SIGSEGV" } }, StateKind::failed,
            "The Chatterfold engine exited with an error (code -1).", false, "unknown" },
    };
    // A new fixture for each case keeps the captures at exactly two and the indexes 0 and 1 valid.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunnerFixture f;
        f.engine.setScenario(c.scenario);
        Controller &controller = f.make();
        controller.generate(true);
        // The state changes inside generate() itself, before the engine has ended, so a caller can
        // rely on it straight after the call.
        EXPECT_EQ(controller.state().kind, StateKind::generating);
        ASSERT_TRUE(f.settled());
        EXPECT_EQ(controller.state().kind, c.kind);
        ASSERT_EQ(f.events().size(), 2);
        EXPECT_EQ(f.events().at(0), AnalyticsEvent::labScanStarted);
        EXPECT_EQ(f.property(0, AnalyticsProperty::lab), "chatterfold");
        EXPECT_EQ(f.property(1, AnalyticsProperty::lab), "chatterfold");
        if (c.kind == StateKind::done) {
            // Both success cases expect the same result, because the two locations follow from the
            // output folder and not from the engine's output.
            const ChatterfoldGeneratedExperience expected { QUrl::fromLocalFile(f.engine.pagePath()),
                QUrl::fromLocalFile(f.engine.outputFolder()), true };
            EXPECT_EQ(controller.state().experience, expected);
            EXPECT_EQ(f.events().at(1), AnalyticsEvent::labScanCompleted);
            EXPECT_EQ(f.property(1, AnalyticsProperty::resultCountBucket), "1_5");
            EXPECT_EQ(f.property(1, AnalyticsProperty::durationBucket), "lt_1s"); // no virtual time passed
        } else {
            EXPECT_EQ(controller.failureReason(), c.reason);
            EXPECT_EQ(controller.fdaMissing(), c.fdaMissing);
            EXPECT_EQ(f.events().at(1), AnalyticsEvent::labScanFailed);
            EXPECT_EQ(f.property(1, AnalyticsProperty::errorCategory), c.category);
        }
    }
}

// Compares the arguments the fake engine really received in two runs, one with names and one
// without, and then the page it wrote.
TEST(ChatterfoldGeneratorController, TheEngineGetsTwoArgumentsWithNamesAndThreeWithout)
{
    RunnerFixture f;
    Controller &controller = f.make();
    controller.generate(true);
    ASSERT_TRUE(f.settled());
    // Leaves the first run's done state, so that the second run starts from idle.
    controller.exitToIdle();
    controller.generate(false);
    ASSERT_TRUE(f.settled());
    ASSERT_EQ(f.engine.runs().size(), 2);
    EXPECT_EQ(f.engine.runs().at(0), (QStringList { "--out", f.engine.pagePath() }));
    EXPECT_EQ(f.engine.runs().at(1), (QStringList { "--out", f.engine.pagePath(), "--no-people" }));
    // The finished state carries the choice of the latest run, not that of the first.
    EXPECT_FALSE(controller.state().experience->includeNames);
    QFile written(f.engine.pagePath());
    QFile fixture(test::FakeRecapEngine::fixturePage());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The default scenario writes the fixture page, and it must arrive byte for byte.
    EXPECT_EQ(written.readAll(), fixture.readAll());
}

// The 300 ms delay keeps the first engine running while the two further calls are made. Those
// calls must neither start a process nor alter the names choice of the run under way.
TEST(ChatterfoldGeneratorController, ASecondGenerateWhileRunningStartsNoSecondEngine)
{
    RunnerFixture f;
    f.engine.setScenario({ { "page_html", "<p/>" }, { "delay_ms", 300 } });
    Controller &controller = f.make();
    QSignalSpy changes(&controller, &Controller::stateChanged);
    controller.generate(true);
    controller.generate(false);
    controller.generate(true);
    // The one change is from idle to generating; the ignored calls emit no signal.
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.engine.runs().size(), 1);
    EXPECT_EQ(f.events().count(AnalyticsEvent::labScanStarted), 1);
    EXPECT_TRUE(controller.state().experience->includeNames);
}

// There is nothing to wait for: the failure is set within generate(). It comes before the start
// event, so not even an attempted scan is captured.
TEST(ChatterfoldGeneratorController, WithoutAnEngineTheRunFailsAtOnceAndRecordsNothing)
{
    RunnerFixture f;
    Controller &controller = f.make(std::nullopt, false);
    controller.generate(true);
    EXPECT_EQ(controller.state(), Controller::State::failed("The Chatterfold engine isn't bundled in this build yet.", false));
    EXPECT_TRUE(f.analytics.captures().isEmpty());
    EXPECT_TRUE(f.engine.runs().isEmpty());
}

// The resolver does find a path here, but it leads to an empty file without permission to execute.
// The failure therefore comes from starting the process, not from a missing engine.
TEST(ChatterfoldGeneratorController, AnEngineThatCannotStartSaysSo)
{
    RunnerFixture f;
    const QString notRunnable = f.engine.home.file("plain.txt");
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Controller &controller = f.make(notRunnable);
    controller.generate(true);
    ASSERT_TRUE(f.settled());
    EXPECT_TRUE(controller.failureReason().startsWith("Couldn't start the Chatterfold engine: "))
        << controller.failureReason().toStdString();
    // Being longer than the prefix shows that a cause follows it. The cause itself isn't compared,
    // because its wording belongs to the system.
    EXPECT_GT(controller.failureReason().size(), QString("Couldn't start the Chatterfold engine: ").size());
    EXPECT_FALSE(controller.fdaMissing());
}

// With a plain file named Downloads in the way, no folder can be made below it, and the run has to
// stop before the engine is launched.
TEST(ChatterfoldGeneratorController, AnOutputFolderThatCannotBeMadeFailsWithItsDescription)
{
    RunnerFixture f;
    // A file where the Downloads folder should be.
    QFile blocker(f.engine.home.file("Downloads"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Controller &controller = f.make();
    controller.generate(true);
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(controller.failureReason(),
        QStringLiteral("The folder \u201C%1\u201D couldn't be created.").arg(f.engine.outputFolder()));
    EXPECT_TRUE(f.engine.runs().isEmpty());
    // Index 1 works because the start event was recorded before the folder was tried. The category
    // is derived from the same reason text that the user sees.
    EXPECT_EQ(f.property(1, AnalyticsProperty::errorCategory),
        toString(AnalyticsClient::errorCategory(controller.failureReason())));
}

// Goes to one millisecond before the limit, where the run must still be alive, and then over it.
TEST(ChatterfoldGeneratorController, AHungEngineIsStoppedAfterTenMinutesOfSchedulerTime)
{
    RunnerFixture f;
    // Deaf to SIGTERM, so only the KILL that follows ends it.
    f.engine.setScenario({ { "run_until_killed", true }, { "ignore_sigterm", true },
        { "pid_file", f.engine.home.file("engine.pid") } });
    Controller &controller = f.make();
    controller.generate(true);
    // Waits for the real process to be up before moving virtual time, so that the limit strikes a
    // running engine and not one still starting.
    ASSERT_TRUE(eventually([&] { return QFileInfo::exists(f.engine.home.file("engine.pid")); }, 20000));

    f.scheduler.advance(Controller::kEngineTimeoutMs - 1);
    QCoreApplication::processEvents(); // what a stray call would have posted
    EXPECT_TRUE(controller.isGenerating());
    f.scheduler.advance(1);
    // Virtual time stands still from here, so the forced end after the ignored SIGTERM has to come
    // about in real time. The wait is longer than usual to leave room for it.
    ASSERT_TRUE(f.settled(30000));
    EXPECT_EQ(controller.state(), Controller::State::failed("The Chatterfold engine took too long and was stopped.", false));
    EXPECT_EQ(f.property(1, AnalyticsProperty::errorCategory), "timeout");
    EXPECT_EQ(f.property(1, AnalyticsProperty::lab), "chatterfold");
}

// Learns the engine's process id from the file it writes, destroys the controller in the middle of
// the run, and waits until the system no longer knows that id.
TEST(ChatterfoldGeneratorController, DestroyingTheControllerEndsARunningEngine)
{
    RunnerFixture f;
    const QString pidFile = f.engine.home.file("engine.pid");
    f.engine.setScenario({ { "run_until_killed", true }, { "pid_file", pidFile } });
    f.make().generate(true);
    ASSERT_TRUE(eventually([&] { return QFileInfo::exists(pidFile); }, 20000));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().toLongLong());
    // An unreadable file would parse as 0, and kill(0, 0) asks about the test's own process group,
    // which always exists; the last wait could then never succeed.
    ASSERT_GT(pid, 0);
    f.controller.reset();
    // The process object reaps the killed child; until then kill(pid, 0) still finds a zombie.
    EXPECT_TRUE(eventually([pid] { return ::kill(pid, 0) != 0; }, 20000));
}

// Restoring needs two things: a page on disk and the idle state. A failure, a run under way and a
// story already shown must all stay as they are.
TEST(ChatterfoldGeneratorController, RestoreShowsAnEarlierPageOnlyFromIdle)
{
    RunnerFixture f;
    Controller &controller = f.make();

    controller.restoreExistingIfIdle(true);
    EXPECT_EQ(controller.state().kind, StateKind::idle); // no page yet

    // QFile doesn't create missing folders, so the folder has to exist before the page can be
    // opened for writing.
    QDir().mkpath(f.engine.outputFolder());
    QFile page(f.engine.pagePath());
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>earlier</p>");
    page.close();

    const struct {
        Controller::State from;
        bool changes;
    } cases[] = {
        { Controller::State::idle(), true },
        { Controller::State::failed("x", true), false },
        { Controller::State::generating(), false },
        { Controller::State::done({ QUrl::fromLocalFile("/elsewhere/chatterfold.html"), QUrl::fromLocalFile("/elsewhere"), true }),
            false },
    };
    for (const auto &c : cases) {
        // preview() puts the controller in the wanted state without running an engine, so the
        // cases don't depend on each other's outcome.
        controller.preview(c.from);
        controller.restoreExistingIfIdle(false);
        if (c.changes) {
            // The includeNames given now, not the one the page was made with.
            const ChatterfoldGeneratedExperience expected { QUrl::fromLocalFile(f.engine.pagePath()),
                QUrl::fromLocalFile(f.engine.outputFolder()), false };
            EXPECT_EQ(controller.state(), Controller::State::done(expected));
        } else {
            EXPECT_EQ(controller.state(), c.from);
        }
    }
    // Showing an earlier page isn't a scan and must not be counted as one.
    EXPECT_TRUE(f.analytics.captures().isEmpty());
}

// Leaving a story changes the state and deletes nothing, which is what lets a later restore find
// the page again.
TEST(ChatterfoldGeneratorController, ExitReturnsToIdleAndLeavesThePage)
{
    RunnerFixture f;
    Controller &controller = f.make();
    controller.generate(true);
    ASSERT_TRUE(f.settled());
    ASSERT_EQ(controller.state().kind, StateKind::done);
    controller.exitToIdle();
    EXPECT_EQ(controller.state().kind, StateKind::idle);
    EXPECT_TRUE(QFileInfo(f.engine.pagePath()).isFile());
    // Exit has no effect during a run; otherwise the controller would look idle while its engine
    // was still working.
    controller.preview(Controller::State::generating());
    controller.exitToIdle();
    EXPECT_EQ(controller.state().kind, StateKind::generating);
}

// The page goes where its exported cards go: below the storage home, so a launch on a separate
// home leaves the user's own Downloads alone.
TEST(ChatterfoldGeneratorController, ThePageFollowsTheStorageHome)
{
    TempHome real;
    {
        // Unset within this block, so that the path is built on the temporary home. The block ends
        // before the override below is set.
        ScopedEnv noOverride("LUMARO_HOME", nullptr);
        EXPECT_EQ(ChatterfoldGeneratorController::defaultOutputDirectory(), real.path() + "/Downloads/chatterfold");
    }
    ScopedEnv demo("LUMARO_HOME", "/tmp/zarvo-demo-home");
    EXPECT_EQ(ChatterfoldGeneratorController::defaultOutputDirectory(),
        QStringLiteral("/tmp/zarvo-demo-home/Downloads/chatterfold"));
}

// The search covers the folder above the application's own, so an application in app/bin finds the
// engine in app. From other/bin, a tree without an engine, it finds nothing.
TEST(ChatterfoldGeneratorController, TheEngineIsFoundBesideTheApplicationFolder)
{
    test::FakeRecapEngine engine;
    // Cleared so that a value set in the tester's own environment can't take part in the search.
    ScopedEnv noOverride("ZARVO_CHATTERFOLD_GENERATOR_PATH", nullptr);
    // The engine lies in "app"; the application runs from "app/bin".
    const QString bin = engine.home.mkdir("app/bin");
    EXPECT_EQ(CompanionLocator::locate(CompanionLocator::chatterfoldGenerator(), bin), engine.path);
    EXPECT_EQ(CompanionLocator::locate(CompanionLocator::chatterfoldGenerator(), engine.home.mkdir("other/bin")),
        std::nullopt);
}

} // namespace
} // namespace zarvo
