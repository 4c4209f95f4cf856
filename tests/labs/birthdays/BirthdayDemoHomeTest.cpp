#include "labs/birthdays/BirthdayToolModel.h"

#include "birthdays/BirthdayGeneratorController.h"
#include "demo-home/DemoHomeGenerator.h"
#include "support/Eventually.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// As a new user meets it in the demonstration home: the stand-in engine, set up the way the run
// script does, lists the birthdays of the home's address book and its close contacts without one.
TEST(BirthdayDemoHome, TheStandInEngineListsTheHomesBirthdays)
{
    TempHome real;
    const QString demo = real.file("demo");
    DemoHomeGenerator::Options options;
    options.outputDir = demo;
    ASSERT_NE(DemoHomeGenerator::run(options).outcome, DemoHomeGenerator::Outcome::Failed);
    ScopedEnv home("LUMARO_HOME", demo.toUtf8().constData());
    ScopedEnv engine("ZARVO_BIRTHDAY_GENERATOR_PATH", fakeCompanionPath().toUtf8().constData());
    ScopedEnv config("ZARVO_FAKE_COMPANION_CONFIG", (demo + "/bin/birthday-engine.json").toUtf8().constData());

    BirthdayGeneratorController::Engine standard = BirthdayGeneratorController::Engine::standard();
    standard.capture = [](AnalyticsEvent, const AnalyticsClient::Properties &) {};
    BirthdayGeneratorController controller(standard);
    VirtualScheduler scheduler;
    BirthdayToolModel::Dependencies d;
    d.controller = &controller;
    d.scheduler = &scheduler;
    d.dismissalsPath = real.file(".orrin-mcp/birthday-gap-dismissals.json");
    BirthdayToolModel model(std::move(d));
    model.appeared();
    ASSERT_TRUE(eventually([&] {
        return controller.state() != BirthdayGeneratorController::State::Loading && controller.gapsLoaded();
    }, 30000));
    ASSERT_EQ(model.stateName(), "loaded") << controller.failureReason().toStdString();
    // The home's birthdays fall on fixed days of the year: the whole year holds them all, whatever
    // today is (the nearer windows hold only those due within them).
    model.setWindowChoice(2);
    ASSERT_TRUE(eventually([&] { return controller.state() == BirthdayGeneratorController::State::Loaded; }, 30000));
    EXPECT_EQ(model.approved().size(), 2);
    EXPECT_FALSE(model.suggestions().isEmpty());
    EXPECT_FALSE(model.visibleGaps().isEmpty());
}

} // namespace
} // namespace zarvo
