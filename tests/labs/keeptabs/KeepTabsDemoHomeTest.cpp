#include "labs/keeptabs/KeepTabsController.h"
#include "labs/keeptabs/KeepTabsStore.h"
#include "priorities/ThreadPriorityStore.h"

#include "demo-home/DemoHomeGenerator.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// As a new user meets it in the demonstration home: the stand-in engine, set up the way the run
// script does, recommends people and reports who has gone quiet; adding one pins them.
TEST(KeepTabsDemoHome, TheStandInEngineAnswersFromTheDemonstrationData)
{
    TempHome real;
    const QString demo = real.file("demo");
    DemoHomeGenerator::Options options;
    options.outputDir = demo;
    ASSERT_NE(DemoHomeGenerator::run(options).outcome, DemoHomeGenerator::Outcome::Failed);
    ScopedEnv home("LUMARO_HOME", demo.toUtf8().constData());
    ScopedEnv engine("ZARVO_BIRTHDAY_GENERATOR_PATH", fakeCompanionPath().toUtf8().constData());
    ScopedEnv config("ZARVO_FAKE_COMPANION_CONFIG", (demo + "/bin/birthday-engine.json").toUtf8().constData());

    VirtualScheduler scheduler;
    KeepTabsStore store;
    ThreadPriorityStoreOptions priorityOptions;
    priorityOptions.startWatching = false;
    ThreadPriorityStore priorities(scheduler, priorityOptions);
    KeepTabsController controller(store, priorities, scheduler);
    controller.appeared();
    ASSERT_TRUE(eventually([&] { return controller.recommendState() != KeepTabsController::RecommendState::loading; }, 30000));
    ASSERT_EQ(controller.recommendState(), KeepTabsController::RecommendState::loaded) << controller.recommendFailure().toStdString();
    const auto recommendations = controller.loadedResult()->recommendations;
    ASSERT_FALSE(recommendations.isEmpty());

    // Adding the quietest recommended person on a short cadence makes them due and pinned.
    auto quietest = std::max_element(recommendations.begin(), recommendations.end(),
        [](const auto &a, const auto &b) { return a.lastTextedDays.value_or(0) < b.lastTextedDays.value_or(0); });
    ASSERT_GT(quietest->lastTextedDays.value_or(0), 1);
    ContactMatch match { quietest->name, quietest->bestHandle, {}, {} };
    ASSERT_TRUE(controller.add(match, 1));
    ASSERT_TRUE(eventually([&] { return controller.dueCount() == 1; }, 30000));
    bool pinned = false;
    for (auto it = priorities.imessage().cbegin(); it != priorities.imessage().cend(); ++it)
        pinned = pinned || (it->setBy == QString(ThreadPriorityEntry::kSetByKeepTabs) && it->level == 3);
    EXPECT_TRUE(pinned);
}

} // namespace
} // namespace zarvo
