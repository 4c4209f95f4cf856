/*
 * Drives the Keep Tabs controller through status, recommendation and cadence runs, then checks the
 * state it publishes and the priority flags it leaves behind. All tests but the last use a fixture
 * whose engine is a set of lambdas: starting work only queues a job, and the test decides when and
 * in which order the jobs run. Results come back through the Qt event loop, so state that depends
 * on a reply is checked after the job is finished and events are processed. The last test starts a
 * fake executable through the standard engine and waits in real time.
 */
#include "labs/keeptabs/KeepTabsController.h"

#include "labs/keeptabs/KeepTabsStore.h"
#include "priorities/ThreadPriorityStore.h"

#include "FakeBirthdayEngine.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <deque>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

const QString kKeepTabs = ThreadPriorityEntry::kSetByKeepTabs;

KeepTabsStatusResult statuses(QList<KeepTabsStatusRow> rows, bool readable = true)
{
    // Braces evaluate their members from left to right, so the size is read before the rows are
    // moved away. Swapping the two would count an emptied list.
    return { readable, qint64(rows.size()), std::move(rows) };
}

// The controller over a real store and priority file in a temporary home, with engine runs that
// the test answers by hand: each run waits in `jobs` until the test lets it go.
struct Fixture {
    // Members are built in this order and destroyed in reverse. The home has to exist before the
    // store and the priorities look for their files, and the controller goes first at the end
    // because it works on the members above it.
    TempHome home;
    // The clock stands still at noon UTC unless a test advances it, so stored timestamps can be
    // compared as exact text.
    VirtualScheduler scheduler { QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC) };
    KeepTabsStore store;
    ThreadPriorityStore priorities { scheduler, [] {
                                        ThreadPriorityStoreOptions o;
                                        o.startWatching = false;
                                        return o;
                                    }() };
    std::deque<std::function<void()>> jobs;
    // Read each time the controller looks for the binary, so a test can clear it after the fixture
    // is built.
    bool engineFound = true;
    // These count runs that have executed. A job still waiting in the queue is not included.
    int statusRuns = 0, recommendRuns = 0, cadenceRuns = 0;
    std::deque<EngineOutcome<KeepTabsStatusResult>> statusReplies;
    std::deque<EngineOutcome<KeepTabsRecommendResult>> recommendReplies;
    std::unique_ptr<KeepTabsController> controller;

    Fixture()
    {
        KeepTabsController::Engine engine;
        engine.resolveBinary = [this]() -> std::optional<QString> {
            return engineFound ? std::optional<QString>("/engine") : std::nullopt;
        };
        // The reply is taken when the job executes, not when it is queued, so letting jobs go out
        // of order also changes which run gets which reply. Taking the front of an empty deque is
        // undefined, so a test must supply a reply for each status run it lets go.
        engine.status = [this](const QString &, const QStringList &) {
            ++statusRuns;
            auto reply = statusReplies.front();
            statusReplies.pop_front();
            return reply;
        };
        engine.recommend = [this](const QString &, const QStringList &, int) {
            ++recommendRuns;
            // With no reply prepared the run fails, which tests use as a ready-made failed reload.
            if (recommendReplies.empty())
                return EngineOutcome<KeepTabsRecommendResult>::failure("none");
            auto reply = recommendReplies.front();
            recommendReplies.pop_front();
            return reply;
        };
        engine.cadence = [this](const QString &, const QStringList &canon) {
            ++cadenceRuns;
            // Answers for the first key asked about: 10 days suggested, 4 since the last contact.
            // The key list must not be empty.
            return EngineOutcome<KeepTabsCadenceResult> { KeepTabsCadenceResult { true, 1, { { canon.first(), 10, 4 } } },
                std::nullopt };
        };
        // Nothing runs on another thread; the job waits here until finish or finishAll runs it.
        engine.runInBackground = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        controller = std::make_unique<KeepTabsController>(store, priorities, scheduler, std::move(engine));
    }

    // Runs the job waiting at that place, then delivers what it hands back.
    void finish(size_t at = 0)
    {
        auto job = jobs.at(at);
        // The job leaves the queue before it runs, because running it or delivering its result may
        // queue another.
        jobs.erase(jobs.begin() + qsizetype(at));
        job();
        QCoreApplication::processEvents();
    }
    void finishAll()
    {
        // The queue is tested afresh each round, so jobs started by a delivered result are run as
        // well.
        while (!jobs.empty())
            finish();
    }
    void watch(const QString &name, const QString &handle, int cadence = 7)
    {
        // A failed ASSERT returns from this helper only; the test that called it carries on.
        ASSERT_TRUE(store.add(name, handle, Platform::IMessage, cadence, scheduler.now()).entry);
    }
    std::optional<ThreadPriorityEntry> flagOn(qint64 thread) const
    {
        return priorities.priority(Platform::IMessage, thread, QString());
    }
};

TEST(KeepTabsController, AnOlderStatusReplyEndingLastIsDropped)
{
    Fixture f;
    // The default cadence is 7 days, so a person quiet for 1 day is not overdue and one quiet for
    // 30 days is.
    f.watch("Maya", "+15550102030");
    // Replies go to runs in the order the runs execute: the newer run, let go first, finds Maya in
    // touch; the older one, ending last, still says she has been quiet for 30 days.
    f.statusReplies.push_back({ statuses({ { "5550102030", 5, 1, {} } }), std::nullopt });
    f.statusReplies.push_back({ statuses({ { "5550102030", 5, 30, {} } }), std::nullopt });
    f.controller->recompute();
    f.controller->recompute();
    // The second recompute does not wait for the first or replace it: both runs are under way
    // together, which is what makes a late reply possible.
    ASSERT_EQ(f.jobs.size(), 2u);
    f.finish(1); // the newer one first
    EXPECT_FALSE(f.flagOn(5));
    EXPECT_FALSE(f.controller->overdue()["5550102030"].isOverdue);
    f.finish(0); // the older one last: thrown away
    EXPECT_FALSE(f.flagOn(5)) << "a stale reply must not pin the person again";
    EXPECT_FALSE(f.controller->overdue()["5550102030"].isOverdue);
}

TEST(KeepTabsController, RemovingTheLastPersonClearsEveryKeepTabsFlagWithoutARun)
{
    Fixture f;
    f.watch("Maya", "+15550102030");
    f.statusReplies.push_back({ statuses({ { "5550102030", 5, 30, {} } }), std::nullopt });
    f.statusReplies.push_back({ statuses({ { "5550102030", 5, 30, {} } }), std::nullopt });
    // A flag by another setter on a different thread. It must survive the clearing below, which
    // may only touch flags set by Keep Tabs.
    f.priorities.setPriority(ThreadPriorityLevel::urgent, Platform::IMessage, 9, {}, QString("mine"), "user");
    f.controller->recompute();
    f.finishAll();
    ASSERT_TRUE(f.flagOn(5));
    // Days are cut down to whole weeks: 30 / 7 is 4 with 2 days left over.
    EXPECT_EQ(f.flagOn(5)->reason, "Didov: quiet 4 weeks");
    EXPECT_EQ(f.flagOn(5)->level, 3);
    EXPECT_EQ(f.flagOn(5)->setBy, kKeepTabs);

    f.controller->recompute(); // still running when the person goes
    f.store.remove("5550102030");
    // With nobody left to ask about, the flags go inside this call, before any job is run.
    f.controller->recompute();
    EXPECT_FALSE(f.flagOn(5));
    // Only the first run has executed so far; the second still waits in the queue.
    EXPECT_EQ(f.statusRuns, 1);
    f.finishAll();
    EXPECT_FALSE(f.flagOn(5)) << "the run started before the removal is stale";
    EXPECT_TRUE(f.flagOn(9)) << "another setter's flag stays";
}

TEST(KeepTabsController, SignalsUnavailableEmptiesOverdueAndLeavesFlags)
{
    Fixture f;
    f.watch("Maya", "+15550102030");
    f.statusReplies.push_back({ statuses({ { "5550102030", 5, 30, {} } }), std::nullopt });
    f.statusReplies.push_back({ statuses({}, false), std::nullopt });
    f.statusReplies.push_back({ EngineOutcome<KeepTabsStatusResult>::failure("boom") });
    // Each round ends before the next starts, so the replies are met in order: one that pins
    // thread 5, one whose signals are unavailable, and a failed run.
    for (int i = 0; i < 3; ++i) {
        f.controller->recompute();
        f.finishAll();
    }
    EXPECT_FALSE(f.controller->signalsAvailable());
    // Without readable history nobody can be called overdue, but that is no evidence of contact
    // either, so the flag from the first round stays.
    EXPECT_TRUE(f.controller->overdue().isEmpty());
    EXPECT_TRUE(f.flagOn(5)) << "neither a reply without history nor a failed run touches the flags";
}

TEST(KeepTabsController, TurningAutoPrioritizeOffRemovesTheFlagsAtTheNextRun)
{
    Fixture f;
    f.watch("Maya", "+15550102030");
    // The first reply serves the recompute below, the second the run that switching the setting
    // starts by itself.
    for (int i = 0; i < 2; ++i)
        f.statusReplies.push_back({ statuses({ { "5550102030", 5, 30, {} } }), std::nullopt });
    f.controller->recompute();
    f.finishAll();
    ASSERT_TRUE(f.flagOn(5));
    f.controller->setAutoPrioritize(false);
    // A newly built store reads the file from the same home, so this looks at the disk and not at
    // the controller's memory.
    EXPECT_FALSE(KeepTabsStore().database().autoPrioritize) << "saved";
    f.finishAll();
    EXPECT_FALSE(f.flagOn(5));
    EXPECT_TRUE(f.controller->overdue()["5550102030"].isOverdue) << "still shown as overdue";
}

TEST(KeepTabsController, ARecomputeWithNothingChangedWritesNoFile)
{
    Fixture f;
    f.watch("Maya", "+15550102030");
    for (int i = 0; i < 2; ++i)
        f.statusReplies.push_back({ statuses({ { "5550102030", 5, 30, {} } }), std::nullopt });
    f.controller->recompute();
    f.finishAll();
    const QString file = f.priorities.filePath(Platform::IMessage);
    ASSERT_TRUE(QFileInfo::exists(file));
    // Deleting the file turns it into a detector: any write during the second run would bring it
    // back.
    QFile::remove(file);
    f.controller->recompute();
    f.finishAll();
    EXPECT_FALSE(QFileInfo::exists(file)) << "a flag that already matches is not written again";
}

TEST(KeepTabsController, AMissingEngineFailsTheLoadAndLeavesOverdueAlone)
{
    Fixture f;
    f.engineFound = false;
    f.watch("Maya", "+15550102030");
    // The failure shows as soon as this call returns, because without a binary no job is queued.
    f.controller->appeared();
    EXPECT_EQ(f.controller->recommendState(), KeepTabsController::RecommendState::failed);
    EXPECT_EQ(f.controller->recommendFailure(), "The recommendation engine isn't bundled in this build yet.");
    EXPECT_TRUE(f.jobs.empty());
    ContactMatch match { "Ines", QString("ines@x.io"), {}, {} };
    f.controller->loadCadence(match);
    // The contact must not be left marked as loading, since no run exists that would ever clear
    // the mark.
    EXPECT_TRUE(f.controller->manualCadenceLoading().isEmpty());
}

TEST(KeepTabsController, RecommendationLoadsKeepToTheNewestAndRefuseWhileLoading)
{
    Fixture f;
    KeepTabsRecommendResult result { true, true, 1, { { "Rafa", QString("+15550108888"), 3, 1, 2, {}, 14, "why" } } };
    f.recommendReplies.push_back({ result, std::nullopt });
    // The second argument chooses between a shown load (false) and a silent one (true).
    f.controller->loadRecommendations(false, false);
    EXPECT_EQ(f.controller->recommendState(), KeepTabsController::RecommendState::loading);
    f.controller->loadRecommendations(true, true);
    EXPECT_EQ(f.jobs.size(), 1u) << "no second load while a shown one runs";
    f.finishAll();
    EXPECT_EQ(f.controller->recommendState(), KeepTabsController::RecommendState::loaded);
    EXPECT_TRUE(f.controller->recommendLoaded());

    // A silent reload that fails keeps what is on show.
    f.controller->loadRecommendations(true, true);
    f.finishAll();
    EXPECT_EQ(f.controller->recommendState(), KeepTabsController::RecommendState::loaded);
    // A shown reload that fails says so.
    f.controller->loadRecommendations(true, false);
    f.finishAll();
    EXPECT_EQ(f.controller->recommendState(), KeepTabsController::RecommendState::failed);
    // The person sees a fixed sentence and not the engine's own text, which here is "none".
    EXPECT_EQ(f.controller->recommendFailure(), "Couldn't read the recommendation engine's output.");
}

TEST(KeepTabsController, DismissingKeepsTheFirstMomentAndNeedsAHandle)
{
    Fixture f;
    KeepTabsRecommendation rafa { "Rafa", QString("+1 555 010 8888"), 3, 1, 2, {}, 14, "why" };
    f.controller->dismissRecommendation(rafa);
    // Dismissals are stored under the normalised handle: "+1 555 010 8888" loses its spaces, plus
    // sign and leading 1 and becomes 5550108888.
    const QString first = f.store.database().dismissed.value("5550108888");
    EXPECT_EQ(first, "2025-03-10T12:00:00.000Z");
    // A dismissal starts a reload. It is run off here so that the empty queue checked at the end
    // refers to the last call alone.
    f.finishAll();
    // The clock moves on, so a second stamp would differ from the first and an overwrite would
    // show.
    f.scheduler.advance(60000);
    f.controller->dismissRecommendation(rafa);
    EXPECT_EQ(f.store.database().dismissed.value("5550108888"), first);
    f.finishAll();
    KeepTabsRecommendation noHandle = rafa;
    // Without a handle there is no key to store the dismissal under, so the call changes nothing.
    noHandle.bestHandle.reset();
    f.controller->dismissRecommendation(noHandle);
    EXPECT_TRUE(f.jobs.empty()) << "nothing reloads";
    EXPECT_EQ(f.store.database().dismissed.size(), 1);
}

TEST(KeepTabsController, ACadenceIsAskedOncePerContact)
{
    Fixture f;
    ContactMatch ines { "Ines", QString("ines@x.io"), {}, {} };
    f.controller->loadCadence(ines);
    // The first request is still waiting, and this one joins it without a second job. After the
    // answer has arrived a further request is refused too.
    f.controller->loadCadence(ines);
    EXPECT_EQ(f.jobs.size(), 1u);
    f.finishAll();
    f.controller->loadCadence(ines);
    EXPECT_TRUE(f.jobs.empty());
    EXPECT_EQ(f.cadenceRuns, 1);
    // The result is filed under handle and name joined by a bar, so the same handle under another
    // name is a separate entry.
    EXPECT_EQ(f.controller->manualCadence().value("ines@x.io|Ines").suggestedFrequencyDays, 10);
}

// The real engine road: the fake birthday engine found through the override, answering Keep Tabs.
TEST(KeepTabsController, TheStandInEngineAnswersAndAHungOneFailsTheLoad)
{
    TempHome home;
    test::FakeBirthdayEngine engine({
        { "--keep-tabs-recommend",
            test::FakeBirthdayEngine::answer(R"({"contacts_available": true, "signals_available": true, "count": 1,
              "recommendations": [{"name": "Rafa", "best_handle": "+15550108888", "out_count": 9, "call_count": 1,
              "suggested_frequency_days": 14, "why": "You text most weeks"}]})") },
        { "--keep-tabs-status",
            test::FakeBirthdayEngine::answer(R"({"signals_available": true, "count": 1,
              "statuses": [{"canon": "5550102030", "thread_id": 12, "last_texted_days": 20}]})") },
    });
    ScopedEnv override("ZARVO_BIRTHDAY_GENERATOR_PATH", engine.path.toUtf8().constData());
    VirtualScheduler scheduler;
    KeepTabsStore store;
    store.add("Maya", "+15550102030", Platform::IMessage, 7, scheduler.now());
    ThreadPriorityStoreOptions options;
    options.startWatching = false;
    ThreadPriorityStore priorities(scheduler, options);
    KeepTabsController controller(store, priorities, scheduler, KeepTabsController::Engine::standard(2000));
    // This one call starts both the recommendation load and the status run, which finish in no
    // fixed order; the two waits below cover one each.
    controller.appeared();
    ASSERT_TRUE(eventually([&] { return controller.recommendState() == KeepTabsController::RecommendState::loaded; }, 30000));
    ASSERT_TRUE(eventually([&] { return priorities.priority(Platform::IMessage, 12, {}).has_value(); }, 30000));
    // 20 days quiet is past the cadence of 7, and 20 / 7 cut down is 2 weeks.
    EXPECT_EQ(priorities.priority(Platform::IMessage, 12, {})->reason, "Didov: quiet 2 weeks");
    EXPECT_EQ(controller.loadedResult()->recommendations.first().name, "Rafa");

    // A hung engine: the watchdog ends it and the load fails, and a later load is accepted again.
    QJsonObject hang { { "run_until_killed", true }, { "ignore_sigterm", true } };
    engine.setCommands({ { "--keep-tabs-recommend", hang } });
    controller.refresh();
    EXPECT_EQ(controller.recommendState(), KeepTabsController::RecommendState::loading);
    ASSERT_TRUE(eventually([&] { return controller.recommendState() == KeepTabsController::RecommendState::failed; }, 60000));
    // The scenario is unchanged, so this load hangs as well. What matters is that it is accepted,
    // and the wait lets it leave the loading state before the objects are destroyed.
    controller.loadRecommendations(true, false);
    EXPECT_EQ(controller.recommendState(), KeepTabsController::RecommendState::loading);
    ASSERT_TRUE(eventually([&] { return controller.recommendState() != KeepTabsController::RecommendState::loading; }, 60000));
}

} // namespace
} // namespace zarvo
