/*
 * Loads the lobby and its related controls into a real window and drives them with mouse and key
 * events. The LobbyView fixture binds a live model to the QML, so a click travels from the item to
 * the model and on to the callbacks, while a state or setting changed from the test has to show up
 * in the items. The last test needs no model: it counts the intro's callbacks in properties of its
 * own root item and measures button opacity.
 */
#include "labs/recap/ChatterfoldLobbyModel.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"
#include "preferences/SettingsStore.h"

#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using RunState = ChatterfoldLobbyRunState;

// The harness is declared after the model and the stores, so the window with its bindings is
// destroyed first and never outlives what it shows.
class LobbyView : public ::testing::Test {
protected:
    // A failed ASSERT in here makes the test body be skipped, so the tests needn't check that the
    // view was loaded.
    void SetUp() override
    {
        // With reduced motion a change shows at once instead of over an animation, so tests can
        // check right after an event.
        Theme::instance()->setReduceMotion(true);
        ChatterfoldLobbyModel::Dependencies d;
        d.defaults = &defaults;
        d.settings = &settings;
        d.generate = [this](bool includeNames) { runs.push_back(includeNames); };
        d.openOnboarding = [this] { ++onboardingOpened; };
        lobby = std::make_unique<ChatterfoldLobbyModel>(std::move(d));
        // Must come before loading, because the inline QML looks up lobbyModel as it is created.
        harness.view().rootContext()->setContextProperty("lobbyModel", lobby.get());
        QString error;
        ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Recap\n"
                                       "ChatterfoldLobby { width: 640; height: 1000; lobby: lobbyModel }",
            &error))
            << error.toStdString();
        harness.show();
    }
    QQuickItem *item(const char *name) const { return harness.find(QString::fromLatin1(name)); }
    // A missing item counts as not shown, just like a hidden one. isVisible() also takes the
    // parents into account, so an item inside a hidden card is not shown either.
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Sends a real click to the window at the item's centre, so a disabled item reacts as it would
    // for a user. If the item is missing, the ASSERT ends this helper but not the calling test.
    void click(const char *name)
    {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr) << name;
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(target));
    }

    QTemporaryDir home;
    InMemoryDefaults defaults;
    SettingsStore settings { home.path() };
    std::unique_ptr<ChatterfoldLobbyModel> lobby;
    ViewHarness harness;
    std::vector<bool> runs;
    int onboardingOpened = 0;
};

TEST_F(LobbyView, TheCheckboxAndTheButtonStartARunWithTheNamesChoice)
{
    ASSERT_TRUE(shown("chatterfoldCoverCard"));
    // The pane is 640 wide, so without its limit the card could grow past 430.
    EXPECT_LE(item("chatterfoldCoverCard")->width(), 430) << "the card stays narrow in a wide pane";
    EXPECT_FALSE(shown("chatterfoldFailureCard"));
    EXPECT_FALSE(shown("chatterfoldContinueSetup"));
    EXPECT_FALSE(shown("chatterfoldGenerating"));

    // The choice starts out on, so one click turns it off, and the run below carries false.
    click("chatterfoldIncludeNames");
    EXPECT_FALSE(lobby->includeNames());
    EXPECT_EQ(defaults.value(ChatterfoldLobbyModel::kIncludeNamesKey), QVariant(false));
    click("chatterfoldGenerate");
    EXPECT_EQ(runs, std::vector<bool> { false });
}

TEST_F(LobbyView, WhileARunIsUnderWayTheCapsuleReplacesTheButtonAndTheChoiceIsLocked)
{
    lobby->setRunState({ RunState::Kind::generating, {}, false });
    // Lets pending events run, so that the items have followed the new state before they are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("chatterfoldGenerating"));
    EXPECT_FALSE(shown("chatterfoldGenerate"));
    EXPECT_FALSE(item("chatterfoldIncludeNames")->isEnabled());
    // Clicks the locked checkbox and the capsule that took the button's place; neither may change
    // the choice or start a run.
    click("chatterfoldIncludeNames");
    click("chatterfoldGenerating");
    EXPECT_TRUE(lobby->includeNames());
    EXPECT_TRUE(runs.empty());
}

TEST_F(LobbyView, AFailureCardWrapsItsReasonAndTheRecapOnlyEditionOffersSetup)
{
    QString reason;
    // Twelve sentences make about 600 characters, which can't fit on three lines of a card at most
    // 430 wide. A reason cut short would fail the line count below.
    for (int i = 0; i < 12; ++i)
        reason += QStringLiteral("The engine stopped before it could finish reading. ");
    lobby->setRunState({ RunState::Kind::failed, reason, true });
    // Changed after the view was loaded, so the setup button has to appear through the model's
    // signal.
    settings.setAppExperienceModeText(QStringLiteral("chatterfold_only"));
    harness.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown("chatterfoldFailureCard"));
    QQuickItem *text = item("chatterfoldFailureReason");
    EXPECT_EQ(text->property("text").toString(), reason);
    EXPECT_GT(text->property("lineCount").toInt(), 3) << "the whole reason shows";
    EXPECT_LE(item("chatterfoldFailureCard")->width(), 430);
    EXPECT_FALSE(shown("chatterfoldAccessSettings")) << "no settings page to open here";
    EXPECT_TRUE(shown("chatterfoldGenerate")) << "a new run may start at once";

    ASSERT_TRUE(shown("chatterfoldContinueSetup"));
    // Card and button may have different parents, so both are mapped to the scene before their
    // heights are compared.
    const QPointF failureBottom = item("chatterfoldFailureCard")->mapToScene(
        QPointF(0, item("chatterfoldFailureCard")->height()));
    EXPECT_GT(item("chatterfoldContinueSetup")->mapToScene(QPointF(0, 0)).y(), failureBottom.y());
    click("chatterfoldContinueSetup");
    EXPECT_EQ(onboardingOpened, 1);
}

// Covers the intro and the toolbar button in one small scene, with no lobby model behind it.
TEST(ChatterfoldKit, TheIntroContinuesOnReturnAndButtonsDimAsDesigned)
{
    Theme::instance()->setReduceMotion(true);
    ViewHarness harness;
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Recap\n"
                                   "Item { width: 800; height: 600\n"
                                   "  property int continued: 0; property int cancelled: 0\n"
                                   "  ChatterfoldIntroView { objectName: 'intro'; width: 520; height: 560\n"
                                   "    actions: ({ onContinue: () => parent.continued++, onCancel: () => parent.cancelled++ }) }\n"
                                   "  KeldaraToolbarButton { objectName: 'off'; x: 560; y: 20; text: 'Export'; prominent: true; enabled: false }\n"
                                   "  KeldaraToolbarButton { objectName: 'on'; x: 560; y: 80; text: 'Exit' }\n"
                                   "}",
        &error))
        << error.toStdString();
    harness.show();
    QQuickItem *root = harness.root();
    // Key events go to the item with active focus, so without this Return might not reach the
    // intro.
    harness.find("intro")->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(root->property("continued").toInt(), 1);
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(harness.find("chatterfoldIntroNotNow")));
    EXPECT_EQ(root->property("cancelled").toInt(), 1);
    // Still 1: declining must not count as continuing as well.
    EXPECT_EQ(root->property("continued").toInt(), 1);
    EXPECT_EQ(harness.find("chatterfoldIntroFooter")->property("text").toString(),
        QStringLiteral("generated on-device \u00B7 nothing leaves this computer"));

    QQuickItem *disabled = harness.find("off");
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.45);
    // Press and release are sent apart, here and below, so that the opacity can be read while the
    // button is held down.
    QTest::mousePress(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(disabled));
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.45) << "whatever its pressed state";
    QTest::mouseRelease(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(disabled));
    QQuickItem *enabled = harness.find("on");
    EXPECT_DOUBLE_EQ(enabled->opacity(), 1);
    QTest::mousePress(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(enabled));
    EXPECT_DOUBLE_EQ(enabled->opacity(), 0.92) << "pressed, at once with reduced motion";
    QTest::mouseRelease(&harness.view(), Qt::LeftButton, {}, ViewHarness::centreOf(enabled));
    EXPECT_DOUBLE_EQ(enabled->opacity(), 1);
}

} // namespace
} // namespace zarvo
