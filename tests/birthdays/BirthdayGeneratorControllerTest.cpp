/*
 * Checks the controller behind the birthday list: loading, gaps, curation, adding a birthday, and
 * the analytics events it sends. Most tests replace the engine with ScriptedEngine, which queues
 * each background job until the test runs it, so the order in which answers arrive is chosen by
 * the test. A call on the controller queues a job, running the job posts its answer, and
 * processing events delivers that answer to the controller. The last test runs real processes and
 * waits for them instead.
 */
#include "birthdays/BirthdayGeneratorController.h"

#include "BirthdayEngineFixtures.h"
#include "labs/keeptabs/FakeBirthdayEngine.h"
#include "support/Eventually.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <deque>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using State = BirthdayGeneratorController::State;

// With the default handle the ID of "Ann" is "+1555|Ann|06-14". An empty handle leaves the field
// unset, not set to an empty string.
UpcomingBirthday row(const QString &name, const QString &handle = "+1555")
{
    UpcomingBirthday r;
    r.name = name;
    r.birthday = QStringLiteral("06-14");
    r.nextOccurrence = QStringLiteral("2026-06-14");
    if (!handle.isEmpty())
        r.bestHandle = handle;
    return r;
}

BirthdayListResult list(qint64 windowDays, QList<UpcomingBirthday> rows)
{
    BirthdayListResult r;
    r.windowDays = windowDays;
    // The count has to be taken before the rows are moved away on the next line.
    r.count = rows.size();
    r.upcoming = std::move(rows);
    return r;
}

// An engine whose runs the test answers: each run waits in a queue until the test runs it, and
// every argument list is kept.
struct ScriptedEngine {
    bool present = true;
    std::deque<std::function<void()>> jobs;
    QList<QStringList> curations;
    QList<std::pair<qint64, bool>> lists;
    // The default answer echoes the requested window, so a test can tell which load a result came
    // from.
    std::function<EngineOutcome<BirthdayListResult>(qint64)> listAnswer = [](qint64 days) {
        return EngineOutcome<BirthdayListResult> { list(days, {}), std::nullopt };
    };
    EngineOutcome<GapsResult> gapsAnswer { GapsResult {}, std::nullopt };
    bool curationSucceeds = true;
    QList<std::pair<AnalyticsEvent, AnalyticsClient::Properties>> events;

    // The functions hold a pointer to this object, so it has to outlive the controller and is
    // declared before it. They read the fields when called, so a test can change an answer between
    // runs.
    BirthdayGeneratorController::Engine engine()
    {
        BirthdayGeneratorController::Engine e;
        e.resolveBinary = [this] { return present ? std::optional<QString>("/engine") : std::nullopt; };
        e.list = [this](const QString &, qint64 days, bool refresh) {
            lists.append({ days, refresh });
            return listAnswer(days);
        };
        e.gaps = [this](const QString &) { return gapsAnswer; };
        e.curate = [this](const QString &, const QStringList &arguments) {
            curations.append(arguments);
            return curationSucceeds;
        };
        // Nothing runs here. The job only waits in the queue, and the controller stays in its
        // in-between state for the test to look at.
        e.runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        e.capture = [this](AnalyticsEvent event, const AnalyticsClient::Properties &p) { events.append({ event, p }); };
        // A fixed year keeps the reading of two-digit birth years stable.
        e.currentYear = [] { return 2026; };
        return e;
    }

    // Runs the oldest (or newest) waiting job and delivers its answer to the main thread.
    void runOldest()
    {
        // The job leaves the queue before it runs, because handling its answer can queue further
        // jobs. The queue must not be empty.
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job();
        // The answer is posted to the event loop, so without this the controller would not see it
        // before the next check.
        QCoreApplication::processEvents();
    }
    void runNewest()
    {
        auto job = std::move(jobs.back());
        jobs.pop_back();
        job();
        QCoreApplication::processEvents();
    }
    void runAll()
    {
        // Checking the queue afresh each time also runs jobs that were queued by earlier answers,
        // such as the reload after a pin.
        while (!jobs.empty())
            runOldest();
    }
};

TEST(BirthdayGeneratorController, WithoutAnEngineTheListFailsAndNothingElseRuns)
{
    ScriptedEngine fake;
    fake.present = false;
    BirthdayGeneratorController controller(fake.engine());
    controller.load(7, false);
    EXPECT_EQ(controller.state(), State::Failed);
    EXPECT_EQ(controller.failureReason(), "The birthday engine isn't bundled in this build yet.");
    // The load fails before it starts, so the generation does not move, but the requested window
    // of 7 days is still remembered.
    EXPECT_EQ(controller.loadGeneration(), 0u);
    EXPECT_EQ(controller.currentWindowDays(), 7);
    controller.loadGaps();
    controller.curate(row("Ann"), "--pin");
    controller.addMatch("Ann", QString("+1"), "June 14");
    // Without an engine none of the three calls queues a job, and no analytics event is sent, not
    // even for a started scan.
    EXPECT_TRUE(fake.jobs.empty());
    EXPECT_TRUE(fake.events.isEmpty());
    EXPECT_FALSE(controller.gapsLoaded());
}

TEST(BirthdayGeneratorController, OnlyTheNewestLoadIsShownAndCounted)
{
    ScriptedEngine fake;
    BirthdayGeneratorController controller(fake.engine());
    // Both loads are now waiting. Running the newest first makes the older answer the late one.
    controller.load(30, false);
    controller.load(7, false);
    EXPECT_EQ(controller.state(), State::Loading);
    fake.runNewest();
    ASSERT_EQ(controller.state(), State::Loaded);
    EXPECT_EQ(controller.result()->windowDays, 7);
    fake.runOldest(); // the superseded 30-day answer arrives last
    EXPECT_EQ(controller.result()->windowDays, 7);
    // Both loads count as started, but only the shown one counts as completed.
    ASSERT_EQ(fake.events.size(), 3);
    EXPECT_EQ(fake.events[0].first, AnalyticsEvent::labScanStarted);
    EXPECT_EQ(fake.events[1].first, AnalyticsEvent::labScanStarted);
    EXPECT_EQ(fake.events[2].first, AnalyticsEvent::labScanCompleted);
    // The scripted list is empty, so the result falls into the bucket "0".
    EXPECT_EQ(fake.events[2].second.at(AnalyticsProperty::resultCountBucket), AnalyticsValue::string("0"));
}

TEST(BirthdayGeneratorController, AFailedListShowsTheRunnersText)
{
    ScriptedEngine fake;
    fake.listAnswer = [](qint64) { return EngineOutcome<BirthdayListResult>::failure("gone wrong"); };
    BirthdayGeneratorController controller(fake.engine());
    controller.load(30, true);
    fake.runAll();
    EXPECT_EQ(controller.state(), State::Failed);
    EXPECT_EQ(controller.failureReason(), "gone wrong");
    // The refresh flag given to load() reaches the engine unchanged.
    EXPECT_EQ(fake.lists, (QList<std::pair<qint64, bool>> { { 30, true } }));
    ASSERT_EQ(fake.events.size(), 2);
    EXPECT_EQ(fake.events[1].first, AnalyticsEvent::labScanFailed);
    // The event carries a category and not the runner's text.
    EXPECT_EQ(fake.events[1].second.at(AnalyticsProperty::errorCategory), AnalyticsValue::string("unknown"));
}

TEST(BirthdayGeneratorController, CurationChangesEveryRowWithTheIDAndOnlyThatFlag)
{
    ScriptedEngine fake;
    // Ann appears twice in the list under one ID, already pinned, so the test can see that a mute
    // reaches both rows and keeps the pin.
    UpcomingBirthday pinned = row("Ann");
    pinned.pinned = true;
    fake.listAnswer = [&](qint64 days) {
        return EngineOutcome<BirthdayListResult> { list(days, { pinned, pinned, row("Bo") }), std::nullopt };
    };
    BirthdayGeneratorController controller(fake.engine());
    controller.load(30, false);
    fake.runAll();
    controller.curate(pinned, "--mute");
    // The ID is busy from the call until the answer is delivered.
    EXPECT_TRUE(controller.busy().contains("+1555|Ann|06-14"));
    fake.runAll();
    EXPECT_TRUE(controller.busy().isEmpty());
    EXPECT_EQ(fake.curations.last(),
        QStringList({ "--mute", "--name", "Ann", "--birthday", "06-14", "--handle", "+1555" }));
    // This is a copy of the rows, so later checks read the controller's result again.
    const QList<UpcomingBirthday> rows = controller.result()->upcoming;
    for (int i : { 0, 1 }) {
        EXPECT_TRUE(rows[i].pinned);
        EXPECT_TRUE(rows[i].muted);
    }
    EXPECT_FALSE(rows[2].muted);

    // A failed run changes nothing but the busy mark.
    fake.curationSucceeds = false;
    // The unmute runs and fails, so the row has to stay muted.
    controller.curate(rows[0], "--unmute");
    fake.runAll();
    EXPECT_TRUE(controller.result()->upcoming[0].muted);
    // Anything but the four flags is not run at all.
    controller.curate(rows[0], "--gaps");
    EXPECT_TRUE(fake.jobs.empty());
}

TEST(BirthdayGeneratorController, CurationWhileFailedRunsButLeavesTheState)
{
    ScriptedEngine fake;
    fake.listAnswer = [](qint64) { return EngineOutcome<BirthdayListResult>::failure("x"); };
    BirthdayGeneratorController controller(fake.engine());
    controller.load(30, false);
    fake.runAll();
    // The two signals are the mark being set by the call and removed when the run ends.
    QSignalSpy busy(&controller, &BirthdayGeneratorController::busyChanged);
    controller.curate(row("Ann", ""), "--pin");
    fake.runAll();
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(controller.state(), State::Failed);
    // The row has no handle, so the argument is left out. There is no list to change, and the
    // state stays Failed.
    EXPECT_EQ(fake.curations.last(), QStringList({ "--pin", "--name", "Ann", "--birthday", "06-14" }));
}

TEST(BirthdayGeneratorController, AddingParsesTheDateRunsThePinThenReloadsListAndGaps)
{
    ScriptedEngine fake;
    BirthdayGeneratorController controller(fake.engine());
    controller.load(90, false);
    fake.runAll();
    // February 30 does not parse, so the call ends before it queues a job or marks anything busy.
    controller.addMatch("Ann", QString("+1"), "feb 30");
    EXPECT_TRUE(fake.jobs.empty());
    EXPECT_TRUE(controller.busy().isEmpty());

    GapContact gap { "Jo", QString(""), 1, 0, {} };
    controller.addBirthday(gap, "June 14th, 1990");
    // A gap has no birthday yet, so its busy ID is only the handle, here empty, and the name.
    EXPECT_EQ(controller.busy(), QSet<QString>({ "|Jo" }));
    fake.curationSucceeds = false; // the outcome is not looked at
    fake.runOldest();
    // The typed date reaches the engine in normalized form with its year, and the empty handle is
    // left out.
    EXPECT_EQ(fake.curations.last(), QStringList({ "--pin", "--name", "Jo", "--birthday", "1990-06-14" }));
    EXPECT_TRUE(controller.busy().isEmpty());
    // The end of the pin starts the reload by itself, and its jobs are waiting now.
    EXPECT_EQ(controller.state(), State::Loading);
    fake.runAll();
    // The reload keeps the 90-day window of the last load and does not ask for fresh signals.
    EXPECT_EQ(fake.lists.last(), (std::pair<qint64, bool> { 90, false }));
    EXPECT_TRUE(controller.gapsLoaded());
}

TEST(BirthdayGeneratorController, ALoadEmptiesBusyYetALateCurationStillApplies)
{
    ScriptedEngine fake;
    fake.listAnswer = [](qint64 days) { return EngineOutcome<BirthdayListResult> { list(days, { row("Ann") }), std::nullopt }; };
    BirthdayGeneratorController controller(fake.engine());
    controller.load(30, false);
    fake.runAll();
    // The pin is queued but not run when the second load starts. That load clears the busy marks
    // at once, although the pin is still waiting.
    controller.curate(row("Ann"), "--pin");
    controller.load(30, false);
    EXPECT_TRUE(controller.busy().isEmpty());
    fake.runAll(); // the pin ends first, while loading; then the list arrives unpinned
    // The scripted list still says that Ann is not pinned, and the newer list replaces whatever
    // the pin changed.
    EXPECT_FALSE(controller.result()->upcoming[0].pinned);
}

TEST(BirthdayGeneratorController, AFailedGapsRunReplacesEarlierGapsWithNone)
{
    ScriptedEngine fake;
    GapsResult gaps;
    gaps.gaps = { GapContact { "Jo", std::nullopt, 1, 0, {} } };
    fake.gapsAnswer = { gaps, std::nullopt };
    BirthdayGeneratorController controller(fake.engine());
    // Counts changes of the flag, not gaps runs. The second run leaves it true, so there is one
    // signal in all.
    QSignalSpy loaded(&controller, &BirthdayGeneratorController::gapsLoadedChanged);
    controller.loadGaps();
    fake.runAll();
    EXPECT_EQ(controller.gaps().size(), 1);
    // A failure counts as loaded with no gaps, and the earlier contact is not kept.
    fake.gapsAnswer = EngineOutcome<GapsResult>::failure("gaps exited 3");
    controller.loadGaps();
    fake.runAll();
    EXPECT_TRUE(controller.gaps().isEmpty());
    EXPECT_TRUE(controller.gapsLoaded());
    EXPECT_EQ(loaded.count(), 1);
}

TEST(BirthdayGeneratorController, ConcurrentListGapsAndPinRunsAgainstTheRealEngine)
{
    UpcomingBirthday ann = row("Ann");
    test::FakeBirthdayEngine engine({ { "--list",
                                          [] {
                                              QJsonObject a = test::FakeBirthdayEngine::answer(
                                                  test::birthdayListJson(test::birthdayRowJson("Ann", "+1555", 2)));
                                              // Delaying the list answer lets the gaps and pin
                                              // runs overlap with it.
                                              a.insert("delay_ms", 200);
                                              return a;
                                          }() },
        { "--gaps", test::FakeBirthdayEngine::answer(R"({"contacts_available": true, "count": 0, "gaps": []})") },
        { "--pin", test::FakeBirthdayEngine::answer("") } });
    // The standard engine finds its program through this variable, so it has to be set before the
    // first load.
    ScopedEnv path("ZARVO_BIRTHDAY_GENERATOR_PATH", engine.path.toUtf8().constData());
    BirthdayGeneratorController::Engine standard = BirthdayGeneratorController::Engine::standard();
    // The standard engine would send analytics events, so its capture function is replaced by one
    // that does nothing.
    standard.capture = [](AnalyticsEvent, const AnalyticsClient::Properties &) {};
    BirthdayGeneratorController controller(standard);
    controller.load(30, false);
    controller.loadGaps();
    controller.curate(ann, "--pin");
    // load() sets Loading and curate() sets the busy mark at once, so this cannot pass before the
    // runs have ended. The wait gives up after 20000 milliseconds.
    ASSERT_TRUE(eventually([&] {
        return controller.state() != State::Loading && controller.gapsLoaded() && controller.busy().isEmpty();
    }, 20000));
    ASSERT_EQ(controller.state(), State::Loaded) << controller.failureReason().toStdString();
    EXPECT_EQ(controller.result()->upcoming.first().name, "Ann");
    // Three processes ran side by side and their order is not fixed, so only the number is
    // checked.
    EXPECT_EQ(engine.runs().size(), 3);
}

} // namespace
} // namespace zarvo
