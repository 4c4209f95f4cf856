/*
 * Drives the settings view model without any view, using a focus controller, a settings store in a
 * temporary home and in-memory defaults. A test puts a section into the controller, and the model
 * answers in two steps: it opens Advanced at once if the section needs it, then emits
 * scrollRequested and clears the target on a later turn of the event loop. The tests therefore
 * look at the state both before and after drain(). Until appeared() is called, a request stays
 * pending in the controller.
 */
#include "settings/SettingsViewModel.h"

#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

class SettingsViewModelFocus : public ::testing::Test {
protected:
    // The model gets plain pointers to the fixture's members and a callback that captures the
    // fixture, so it must not outlive the test. Models made in one test share the same store,
    // controller, defaults and appearance count.
    std::unique_ptr<SettingsViewModel> make()
    {
        SettingsViewModel::Options options;
        options.settings = &settings;
        options.focus = &focus;
        options.defaults = &defaults;
        options.onAppeared = [this] { ++appearances; };
        return std::make_unique<SettingsViewModel>(std::move(options));
    }
    // Delivers the queued events, which is what lets a requested scroll go out. Before this call
    // the spy counts 0, after it 1.
    static void drain() { QCoreApplication::processEvents(); }

    TempHome home;
    // Built from home.path(), so home has to be declared first.
    SettingsStore settings { home.path() };
    SettingsFocusController focus;
    InMemoryDefaults defaults;
    int appearances = 0;
};

struct FocusCase {
    const char *target;
    bool opensAdvanced;
};

TEST_F(SettingsViewModelFocus, ARequestScrollsOnceOnALaterTurnAndIsCleared)
{
    const std::vector<FocusCase> cases {
        { "ai", true },
        { "diagnostics", true },
        { "scheduling", false },
        { "messaging", false },
        { "app", false },
    };
    for (const auto &c : cases) {
        // A fresh model for each case, because a request never closes Advanced: with one shared
        // model, "scheduling" would find it still open from "diagnostics".
        auto model = make();
        model->appeared();
        QSignalSpy scrolls(model.get(), &SettingsViewModel::scrollRequested);
        focus.setTargetName(QString::fromLatin1(c.target));
        EXPECT_EQ(model->advancedExpanded(), c.opensAdvanced) << c.target;
        // Not at once: the opened group is laid out first.
        EXPECT_EQ(scrolls.count(), 0) << c.target;
        EXPECT_EQ(focus.targetName(), QString::fromLatin1(c.target));
        drain();
        ASSERT_EQ(scrolls.count(), 1) << c.target;
        EXPECT_EQ(scrolls.at(0).at(0).toString(), QString::fromLatin1(c.target));
        EXPECT_FALSE(focus.target().has_value()) << c.target;
        drain();
        EXPECT_EQ(scrolls.count(), 1) << "clearing the request scrolls nowhere: " << c.target;
    }
}

TEST_F(SettingsViewModelFocus, ARequestMadeBeforeThePaneAppearsIsServedOnAppearance)
{
    // The target is set before the model exists, so no change signal can tell the model about it.
    // It has to look for a waiting request when it appears.
    focus.setTarget(SettingsSection::diagnostics);
    auto model = make();
    QSignalSpy scrolls(model.get(), &SettingsViewModel::scrollRequested);
    drain();
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_FALSE(model->advancedExpanded());

    model->appeared();
    EXPECT_EQ(appearances, 1);
    EXPECT_TRUE(model->advancedExpanded());
    drain();
    ASSERT_EQ(scrolls.count(), 1);
    EXPECT_EQ(scrolls.at(0).at(0).toString(), QStringLiteral("diagnostics"));
    EXPECT_FALSE(focus.target().has_value());
}

// Settings opened at a section from another pane, again and again in one run: each request waits
// for the new view (which starts with Advanced closed) to appear, and is served to it.
TEST_F(SettingsViewModelFocus, EveryOpeningAtASectionIsServedToItsOwnView)
{
    auto model = make();
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        // A new spy on each pass, so the counts start from 0 although the model is the same one
        // throughout.
        QSignalSpy scrolls(model.get(), &SettingsViewModel::scrollRequested);
        // The user is elsewhere: the last view of the pane went.
        model->viewDestroyed();
        focus.setTarget(SettingsSection::ai);
        drain();
        EXPECT_EQ(scrolls.count(), 0) << "no view to serve yet";
        EXPECT_TRUE(focus.target().has_value());

        // The new view: made closed, then served once it appears.
        model->viewCreated();
        EXPECT_FALSE(model->advancedExpanded());
        model->appeared();
        EXPECT_TRUE(model->advancedExpanded());
        drain();
        ASSERT_EQ(scrolls.count(), 1);
        EXPECT_EQ(scrolls.at(0).at(0).toString(), QStringLiteral("ai"));
        EXPECT_FALSE(focus.target().has_value());
    }
}

TEST_F(SettingsViewModelFocus, AQueuedScrollKeepsTheSectionAskedForFirst)
{
    auto model = make();
    model->appeared();
    QSignalSpy scrolls(model.get(), &SettingsViewModel::scrollRequested);
    // Both requests are made before the event loop runs. Each queued scroll must carry its own
    // section: reading the controller only at delivery would give "app" twice, or nothing once the
    // target is cleared.
    focus.setTarget(SettingsSection::scheduling);
    focus.setTarget(SettingsSection::app);
    drain();
    ASSERT_EQ(scrolls.count(), 2);
    EXPECT_EQ(scrolls.at(0).at(0).toString(), QStringLiteral("scheduling"));
    EXPECT_EQ(scrolls.at(1).at(0).toString(), QStringLiteral("app"));
    EXPECT_FALSE(focus.target().has_value());
}

TEST_F(SettingsViewModelFocus, AppearingWithoutARequestScrollsNowhereAndNothingClosesAdvanced)
{
    auto model = make();
    // Opened by hand before the pane appears, to show that neither appearance resets it.
    model->setAdvancedExpanded(true);
    QSignalSpy scrolls(model.get(), &SettingsViewModel::scrollRequested);
    model->appeared();
    model->appeared();
    drain();
    EXPECT_EQ(scrolls.count(), 0);
    EXPECT_TRUE(model->advancedExpanded());
    EXPECT_EQ(appearances, 2);
    // A new pane starts closed.
    EXPECT_FALSE(make()->advancedExpanded());
}

TEST_F(SettingsViewModelFocus, DeveloperGroupFollowsTheUserDefault)
{
    auto model = make();
    EXPECT_FALSE(model->developerModeEnabled());
    // QVariant turns the text "yes" into true when asked for a bool, so this case fails if the
    // model merely converts the stored value instead of checking that it is a real true.
    defaults.setValue(QStringLiteral("developerModeEnabled"), QStringLiteral("yes"));
    model->appeared();
    EXPECT_FALSE(model->developerModeEnabled()) << "only a stored true counts";
    defaults.setValue(QStringLiteral("developerModeEnabled"), true);
    QSignalSpy changes(model.get(), &SettingsViewModel::developerModeEnabledChanged);
    // The stored default is read again on appearance. The spy was attached while the value was
    // still false, so its one signal is the step from false to true.
    model->appeared();
    EXPECT_TRUE(model->developerModeEnabled());
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(SettingsViewModelFocus, FullSetupCardOnlyInTheRecapEdition)
{
    auto model = make();
    EXPECT_FALSE(model->fullSetupShown());
    QSignalSpy changes(model.get(), &SettingsViewModel::fullSetupShownChanged);
    // The store's change reaches the model directly, with no appearance and no drain() in between.
    settings.setAppExperienceMode(AppExperienceMode::ChatterfoldOnly);
    EXPECT_TRUE(model->fullSetupShown());
    // At least one signal is required, and repeated ones are tolerated.
    EXPECT_GE(changes.count(), 1);
}

} // namespace
} // namespace zarvo
