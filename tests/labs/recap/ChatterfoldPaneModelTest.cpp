/*
 * Tests the recap pane as the place where its parts meet: the lobby, the generator with a fake
 * engine, the preview, the feature flags and analytics. PaneFixture wires these together, so a
 * test acts on the pane or its lobby and reads the effect on the other parts. The generator's
 * state decides the face: a finished story shows the page, while the other states seen here keep
 * the lobby. Engine runs are awaited in real time, and the delay of the export message passes on
 * the virtual scheduler.
 */
#include "labs/recap/ChatterfoldPaneModel.h"

#include "RecapPaneFixture.h"

#include "analytics/AnalyticsClient.h"
#include "labs/recap/ChatterfoldDeepReadGate.h"
#include "labs/recap/ChatterfoldGeneratorController.h"
#include "labs/recap/ChatterfoldLobbyModel.h"
#include "labs/recap/ChatterfoldPreviewController.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "platform/FakeFileShare.h"
#include "platform/FakeUrlOpener.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/FeatureFlagStore.h"
#include "preferences/SettingsStore.h"

#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using StateKind = ChatterfoldGeneratorController::State::Kind;

// An override decides first, in both directions: false beats a remote true. Without one the remote
// value counts, and with neither the gate is closed. Entries for other flags have no effect.
TEST(ChatterfoldDeepReadGate, OverrideThenRemoteThenOff)
{
    const QString key = "chatterfold-deep-read";
    const struct {
        FeatureFlagValues overrides;
        FeatureFlagValues remote;
        bool enabled;
    } cases[] = {
        { {}, {}, false }, // the flag's built-in default is not consulted
        { { { "other-flag", true } }, { { "other-flag", true } }, false },
        { { { key, false } }, { { key, true } }, false },
        { { { key, true } }, {}, true },
        { {}, { { key, true } }, true },
        { {}, { { key, false } }, false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChatterfoldDeepReadGate::enabled(c.overrides, c.remote), c.enabled);
}

// Checks the choice in both places it must reach: the stored value, and the last argument the
// engine was started with.
TEST(ChatterfoldPaneModel, IncludeNamesIsRememberedAndPassedToEveryRun)
{
    PaneFixture f;
    EXPECT_TRUE(f.pane->includeNames());
    f.pane->setIncludeNames(false);
    EXPECT_EQ(f.defaults.boolValue("chatterfold.includeNames"), false);
    f.pane->generate();
    ASSERT_TRUE(eventually([&] { return !f.generator.isGenerating(); }, 20000));
    ASSERT_EQ(f.engine.runs().size(), 1);
    EXPECT_EQ(f.engine.runs().at(0).last(), "--no-people");
}

// The same call is made twice, without a page and then with one. The second shows the page without
// running the engine and takes the names choice held by the pane at that moment.
TEST(ChatterfoldPaneModel, AppearingRunsTheHookThenShowsAnEarlierStory)
{
    PaneFixture f;
    f.pane->appear();
    EXPECT_EQ(f.appearHooks, 1);
    EXPECT_EQ(f.generator.state().kind, StateKind::idle); // no page: the lobby

    f.writePage();
    f.pane->setIncludeNames(false);
    f.pane->appear();
    EXPECT_EQ(f.appearHooks, 2);
    ASSERT_EQ(f.generator.state().kind, StateKind::done);
    EXPECT_FALSE(f.generator.state().experience->includeNames);
    EXPECT_TRUE(f.engine.runs().isEmpty());
}

// The lobby the pane owns shows the generator's run as it goes, and the face follows the run.
TEST(ChatterfoldPaneModel, TheLobbyFollowsTheRunAndTheStoryFaceTakesOverWhenItIsDone)
{
    PaneFixture f;
    ChatterfoldLobbyModel *lobby = f.pane->lobby();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(f.pane->face(), "lobby");
    EXPECT_EQ(lobby->stateKind(), "idle");

    // Status 3 counts as an unreadable database, which is where the access flag below comes from.
    // The 200 ms delay keeps the run going while the second press is made.
    f.engine.setScenario({ { "exit_code", 3 }, { "delay_ms", 200 } });
    QSignalSpy faces(f.pane.get(), &ChatterfoldPaneModel::faceChanged);
    lobby->generate();
    EXPECT_EQ(lobby->stateKind(), "generating");
    lobby->generate(); // ignored while the run is under way
    ASSERT_TRUE(eventually([&] { return !f.generator.isGenerating(); }, 20000));
    EXPECT_EQ(lobby->stateKind(), "failed");
    EXPECT_EQ(lobby->failureReason(), f.generator.failureReason());
    EXPECT_FALSE(lobby->failureReason().isEmpty());
    EXPECT_TRUE(lobby->runState().fdaMissing);
    EXPECT_EQ(f.pane->face(), "lobby");

    // Replaced before the second run, which would otherwise fail like the first.
    f.engine.setScenario(test::FakeRecapEngine::defaultScenario());
    lobby->generate();
    EXPECT_FALSE(lobby->failed()) << "a new run replaces the failure";
    ASSERT_TRUE(eventually([&] { return !f.generator.isGenerating(); }, 20000));
    EXPECT_EQ(f.pane->face(), "story");
    EXPECT_EQ(f.pane->pageUrl(), QUrl::fromLocalFile(f.engine.pagePath()));
    // The lobby doesn't report a finished run: it goes back to idle, ready for when the story is
    // left.
    EXPECT_EQ(lobby->stateKind(), "idle");
    EXPECT_EQ(f.engine.runs().size(), 2) << "the second press during the first run started nothing";
    // The face itself changes once, from lobby to story, yet four signals are expected:
    // generating, failed, generating and done. The signal thus follows the generator's state, and
    // a listener must not take it to mean that the face differs.
    EXPECT_GE(faces.count(), 4);

    f.pane->trigger("exit");
    EXPECT_EQ(f.pane->face(), "lobby");
    EXPECT_TRUE(f.pane->pageUrl().isEmpty());
}

// Share and export are left to the next test. Revealing hands over a plain path, whereas opening
// in the browser hands over a file URL.
TEST(ChatterfoldPaneModel, TheToolbarRevealsOpensAndExits)
{
    PaneFixture f;
    f.writePage();
    f.pane->appear();
    f.pane->trigger("showInFinder");
    f.pane->trigger("openInBrowser");
    EXPECT_EQ(f.fileShare.revealed(), QStringList { f.engine.pagePath() });
    ASSERT_EQ(f.opener.opened().size(), 1);
    EXPECT_EQ(f.opener.opened().at(0).url, QUrl::fromLocalFile(f.engine.pagePath()));
    // A name that is no action must not disturb the exit that follows.
    f.pane->trigger("nonsense");
    f.pane->trigger("exit");
    EXPECT_EQ(f.generator.state().kind, StateKind::idle);
    // Leaving the story doesn't delete its page.
    EXPECT_TRUE(QFile::exists(f.engine.pagePath()));

    const QVariantList actions = f.pane->toolbarActions();
    // Read after the exit, so the list of actions is there without a story too. The titles are fit
    // for this platform: the action triggered as showInFinder is called "Show in File Manager".
    ASSERT_EQ(actions.size(), 5);
    QStringList titles;
    for (const QVariant &action : actions)
        titles << action.toMap().value("title").toString();
    EXPECT_EQ(titles, (QStringList { "Exit", "Share", "Export", "Show in File Manager", "Open in Browser" }));
}

TEST(ChatterfoldPaneModel, ShareAndExportAreOfferedOnlyWhileThePreviewIsIdle)
{
    PaneFixture f;
    EXPECT_TRUE(f.pane->fileActionsEnabled());
    EXPECT_FALSE(f.pane->statusVisible());
    // No web view yet: the export fails at once and its message stays 2.5 s.
    f.pane->trigger("export");
    // Both actions stay off while the message shows, so a second export can't start over it.
    EXPECT_FALSE(f.pane->fileActionsEnabled());
    EXPECT_TRUE(f.pane->statusVisible());
    EXPECT_EQ(f.pane->statusColor(), QColor::fromRgbF(1.0f, 0.46f, 0.52f, 1));
    // Moves the virtual clock by the whole delay, after which the preview is idle again.
    f.scheduler.advance(ChatterfoldPreviewController::kResetDelayMs);
    EXPECT_TRUE(f.pane->fileActionsEnabled());
}

// Takes the flag from absent to on, off by override and on again, and follows the toggle with it.
TEST(ChatterfoldPaneModel, DeepReadFollowsItsFlagAndStartsAtTheStoryWhenTurnedOnAgain)
{
    PaneFixture f;
    EXPECT_FALSE(f.pane->deepReadEnabled());
    // Without the flag the toggle does nothing. The signal spy is created after this call, so the
    // count below covers the working toggle and the flag changes.
    f.pane->toggleDeepRead();
    EXPECT_FALSE(f.pane->showingDeepRead());

    f.setRemote(R"({"featureFlags":{"chatterfold-deep-read":true}})");
    EXPECT_TRUE(f.pane->deepReadEnabled());
    QSignalSpy scrolls(f.pane.get(), &ChatterfoldPaneModel::scrollRequested);
    f.pane->toggleDeepRead();
    EXPECT_TRUE(f.pane->showingDeepRead());
    EXPECT_EQ(f.pane->deepReadToggleTitle(), "Back to story");
    EXPECT_EQ(f.pane->deepReadToggleSymbol(), "chevron.up");

    // The local override wins over the remote value.
    f.flags->setOverride(LMRFeatureFlag::chatterfoldDeepRead, false);
    // Losing the flag also closes an open deep read, so that the pane isn't left in a part with no
    // way back.
    EXPECT_FALSE(f.pane->deepReadEnabled());
    EXPECT_FALSE(f.pane->showingDeepRead());
    // Removing the override lets the remote true count again. The part that was open before
    // doesn't come back; the pane is at the story.
    f.flags->setOverride(LMRFeatureFlag::chatterfoldDeepRead, std::nullopt);
    EXPECT_TRUE(f.pane->deepReadEnabled());
    EXPECT_FALSE(f.pane->showingDeepRead());
    EXPECT_EQ(f.pane->deepReadToggleTitle(), "Deep Read");
    // The toggle asked for the first scroll. The second came with the flag changes and brings the
    // page back in line with the state.
    ASSERT_EQ(scrolls.count(), 2);
    EXPECT_EQ(scrolls.at(0).at(0).toString(), "deepRead");
    EXPECT_EQ(scrolls.at(1).at(0).toString(), "story");
}

// The action is guarded as well as the button: in the full edition the call has no effect even if
// something makes it.
TEST(ChatterfoldPaneModel, ContinueSetupOnlyInTheRecapOnlyEdition)
{
    PaneFixture f;
    f.settings.setAppExperienceMode(AppExperienceMode::Full);
    EXPECT_FALSE(f.pane->continueSetupVisible());
    f.pane->continueSetup();
    EXPECT_EQ(f.onboardingOpens, 0);
    // Created after the mode was set to Full, so the one signal counted is that of the switch to
    // the other edition.
    QSignalSpy visible(f.pane.get(), &ChatterfoldPaneModel::continueSetupVisibleChanged);
    f.settings.setAppExperienceMode(AppExperienceMode::ChatterfoldOnly);
    EXPECT_EQ(visible.count(), 1);
    EXPECT_TRUE(f.pane->continueSetupVisible());
    f.pane->continueSetup();
    EXPECT_EQ(f.onboardingOpens, 1);
}

// Five different actions give five captures, none merged or dropped. They share one event, so the
// event alone doesn't tell them apart.
TEST(ChatterfoldPaneModel, EachInteractionIsOneCapture)
{
    PaneFixture f;
    for (const char *action : { "loaded", "advance", "share", "share_all", "toggle_window" })
        f.pane->reportInteraction(action);
    const auto captures = f.analytics.captures();
    ASSERT_EQ(captures.size(), 5);
    for (const auto &capture : captures)
        EXPECT_EQ(capture.event, AnalyticsEvent::chatterfoldPreviewInteraction);
}

} // namespace
} // namespace zarvo
