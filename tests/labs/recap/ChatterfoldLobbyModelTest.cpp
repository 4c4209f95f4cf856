/*
 * Tests the lobby model by itself, without a generator or a view. Run states are handed in through
 * setRunState, and what the model asks for comes back through the callbacks, which note each
 * requested run and each opening of the onboarding. The names choice lives in the defaults and the
 * edition in the settings, so a second model built on the same stores sees what the first one
 * left.
 */
#include "labs/recap/ChatterfoldLobbyModel.h"

#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using RunState = ChatterfoldLobbyRunState;

// The stores are fixture members so that they outlive the models made in a test. The home folder
// precedes the settings that are kept in it.
class Lobby : public ::testing::Test {
protected:
    ChatterfoldLobbyModel::Dependencies dependencies()
    {
        ChatterfoldLobbyModel::Dependencies d;
        d.defaults = &defaults;
        d.settings = &settings;
        // Notes the names choice of each run that gets through; a blocked run leaves no entry.
        d.generate = [this](bool includeNames) { runs.push_back(includeNames); };
        d.openOnboarding = [this] { ++onboardingOpened; };
        return d;
    }

    QTemporaryDir home;
    InMemoryDefaults defaults;
    SettingsStore settings { home.path() };
    std::vector<bool> runs;
    int onboardingOpened = 0;
};

TEST_F(Lobby, TheNamesChoiceIsOnUntilTurnedOffAndEveryRunTakesIt)
{
    {
        ChatterfoldLobbyModel lobby(dependencies());
        EXPECT_TRUE(lobby.includeNames());
        lobby.generate();
        QSignalSpy changed(&lobby, &ChatterfoldLobbyModel::includeNamesChanged);
        lobby.setIncludeNames(false);
        EXPECT_EQ(changed.count(), 1);
        // Stored as soon as it is set, with no separate save.
        EXPECT_EQ(defaults.value(ChatterfoldLobbyModel::kIncludeNamesKey), QVariant(false));
        lobby.generate();
    }
    EXPECT_EQ(runs, (std::vector<bool> { true, false }));
    // A new pane reads the stored choice; a value of another type leaves it on.
    EXPECT_FALSE(ChatterfoldLobbyModel(dependencies()).includeNames());
    defaults.setValue(ChatterfoldLobbyModel::kIncludeNamesKey, QStringLiteral("no"));
    EXPECT_TRUE(ChatterfoldLobbyModel(dependencies()).includeNames());
}

TEST_F(Lobby, ARunUnderWayBlocksASecondAndAFailureShowsItsReason)
{
    ChatterfoldLobbyModel lobby(dependencies());
    QSignalSpy changed(&lobby, &ChatterfoldLobbyModel::runStateChanged);
    lobby.setRunState({ RunState::Kind::generating, {}, false });
    EXPECT_EQ(lobby.stateKind(), QStringLiteral("generating"));
    EXPECT_TRUE(lobby.generating());
    // The model itself refuses, whatever the button in the view does.
    lobby.generate();
    EXPECT_TRUE(runs.empty());

    const QString reason = QStringLiteral("The Chatterfold engine exited with code 2.");
    lobby.setRunState({ RunState::Kind::failed, reason, false });
    EXPECT_TRUE(lobby.failed());
    EXPECT_EQ(lobby.failureReason(), reason);
    EXPECT_FALSE(lobby.showsAccessSettingsButton());
    // A refused database: there is no settings page to open here, so no button either.
    lobby.setRunState({ RunState::Kind::failed, reason, true });
    EXPECT_FALSE(lobby.showsAccessSettingsButton());
    EXPECT_TRUE(lobby.accessSettingsButtonText().isEmpty());
    // A new run may start at once from a failure, and clears it.
    lobby.generate();
    EXPECT_EQ(runs.size(), 1u);
    // An idle state keeps neither reason nor access flag: both are dropped, which leaves it equal
    // to a default state.
    lobby.setRunState({ RunState::Kind::idle, QStringLiteral("left over"), true });
    EXPECT_EQ(lobby.failureReason(), QString());
    EXPECT_EQ(lobby.runState(), RunState {});
    // Generating, failed, failed with the access flag, and idle make four. The generate() call in
    // between adds none, because it just runs the callback; the state changes when setRunState is
    // called.
    EXPECT_EQ(changed.count(), 4);
    lobby.setRunState({});
    EXPECT_EQ(changed.count(), 4) << "the same state again is no change";
}

TEST_F(Lobby, ContinueSetupBelongsToTheRecapOnlyEdition)
{
    ChatterfoldLobbyModel lobby(dependencies());
    settings.setAppExperienceModeText(QStringLiteral("full"));
    EXPECT_FALSE(lobby.showsContinueSetup());
    // The action checks the edition too, so calling it while the button is hidden does nothing.
    lobby.continueSetup();
    EXPECT_EQ(onboardingOpened, 0);

    QSignalSpy changed(&lobby, &ChatterfoldLobbyModel::showsContinueSetupChanged);
    settings.setAppExperienceModeText(QStringLiteral("chatterfold_only"));
    // At least one signal is asked for, so a repeated one is allowed.
    EXPECT_GE(changed.count(), 1);
    EXPECT_TRUE(lobby.showsContinueSetup());
    lobby.continueSetup();
    EXPECT_EQ(onboardingOpened, 1);
}

TEST_F(Lobby, TheKickerNamesThePublicPageWhenOneIsConfigured)
{
    auto d = dependencies();
    EXPECT_EQ(ChatterfoldLobbyModel(d).kicker(), QStringLiteral("chatterfold"));
    // The spaces around the host are trimmed before it is joined to the name.
    d.publicPageHost = QStringLiteral(" chatterfold.example ");
    EXPECT_EQ(ChatterfoldLobbyModel(d).kicker(), QStringLiteral("chatterfold \u00B7 chatterfold.example"));
}

} // namespace
} // namespace zarvo
