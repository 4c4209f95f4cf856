/*
 * Loads the onboarding and walkthrough views in a real window over their models, clicks items
 * found by name and checks both what is shown and what reaches the settings. Each test starts its
 * model with appear() or begin() before loading the view, so the view is filled from a model that
 * is already running. Control then goes from a mouse click through the view to the model and comes
 * back as changed item properties. Changes made from outside, such as a service status or a
 * witness record, are followed by processEvents() before the view is read.
 */
#include "SetupWalkthroughTestSupport.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "onboarding/FirstRunSettings.h"
#include "onboarding/OnboardingModel.h"
#include "support/VirtualClock.h"

#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The real views over the real models, driven by mouse as a user would.
class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Theme is one shared instance, so a value set here outlasts the test unless it is put
        // back, as TearDown does for reduced motion. The tests read visibility directly after a
        // click and do not wait for an animation to end.
        Theme::instance()->setReduceMotion(true);
        Theme::instance()->setSystemDark(false);
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    // The root declares stateModel as null and binds model to it, so the view is first created
    // without a model. Setting stateModel from C++ re-evaluates the binding and hands the real
    // model over. A view loaded this way has to cope with a null model during creation.
    void load(const char *type, QObject *model)
    {
        const QByteArray qml = QByteArray("import QtQuick\nimport Zarvo.Onboarding\n") + type
            + " { width: 560; height: 900; property QtObject stateModel: null; model: stateModel }\n";
        ASSERT_TRUE(harness.loadInline(qml)) << harness.lastError().toStdString();
        harness.root()->setProperty("stateModel", QVariant::fromValue(model));
        harness.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));
    }
    // EXPECT records a missing name as a failure but does not leave the function, so null can be
    // returned. text() and click() both check for it.
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // ASSERT macros need a void function and return from that function alone: a failure here ends
    // the click, while the calling test goes on.
    void click(QQuickItem *i)
    {
        ASSERT_NE(i, nullptr);
        // A row shown or hidden by the last click moves the ones below it at the next layout:
        // click where the item then stands.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(&harness.view(), 10000));
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(i));
        // Delivers events the click has posted, so that a caller can read the model and the view
        // straight away.
        QCoreApplication::processEvents();
    }
    QString text(const char *name) const
    {
        QQuickItem *i = item(name);
        return i ? i->property("text").toString() : QString();
    }

    ViewHarness harness;
};

// The getters return constants, so nothing the model writes changes what it reads back. The
// setters that matter to the test append to one shared list, which makes their order checkable;
// the others drop their value.
class StoredChoices final : public FirstRunSettings {
public:
    QStringList writes;
    bool firstRunComplete() const override { return false; }
    AppExperienceMode appExperienceMode() const override { return AppExperienceMode::Full; }
    QSet<QString> enabledToolIDs() const override { return {}; }
    bool imessageEnabled() const override { return true; }
    bool whatsappEnabled() const override { return false; }
    bool productAnalyticsEnabled() const override { return false; }
    bool productAnalyticsPreferenceRecorded() const override { return false; }
    QString termsAcceptedVersion() const override { return {}; }
    void setAppExperienceMode(AppExperienceMode value) override { writes << toString(value); }
    void setEnabledToolIDs(const QSet<QString> &) override { writes << QStringLiteral("tools"); }
    void setTermsAcceptedVersion(const QString &value) override { writes << value; }
    void setTermsAcceptedAt(double) override { }
    void setImessageEnabled(bool) override { }
    void setWhatsappEnabled(bool value) override { writes << QStringLiteral("whatsapp=%1").arg(value); }
    void setWalkthroughComplete(bool) override { }
    void setWalkthroughSkipped(bool) override { }
    void setProductAnalyticsPreferenceRecorded(bool) override { }
    void setProductAnalyticsEnabled(bool) override { }
    void setFirstRunComplete(bool) override { writes << QStringLiteral("firstRunComplete"); }
};

TEST_F(Views, OnboardingCommitsWhatTheUserPicked)
{
    // The model reaches these three through pointers and a captured reference. They are declared
    // before it and so are destroyed after it.
    StoredChoices stored;
    VirtualClock clock;
    QStringList opened;
    OnboardingModel::Dependencies deps;
    deps.settings = &stored;
    deps.clock = &clock;
    deps.openWindow = [&](const QString &window) { opened << window; };
    OnboardingModel model(std::move(deps));
    model.appear();
    load("OnboardingView", &model);

    EXPECT_EQ(text("onboardingTitle"), QStringLiteral("Welcome"));
    QQuickItem *button = item("onboardingPrimaryButton");
    ASSERT_NE(button, nullptr);
    // The terms are not accepted yet, and the click on their switch is all it takes to enable the
    // button.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(item("whatsappRow")->isVisible());

    click(item("termsSwitch"));
    EXPECT_TRUE(model.termsAccepted());
    EXPECT_TRUE(button->isEnabled());
    // The Messages card, clicked off, takes the WhatsApp row with it.
    click(item("toolCard_messages"));
    EXPECT_FALSE(model.chosenTools().contains(QStringLiteral("messages")));
    EXPECT_FALSE(item("whatsappRow")->isVisible());
    // Choosing Messages again brings the WhatsApp row back and moves the layout, so the click that
    // follows depends on the polish wait inside click().
    click(item("toolCard_messages"));
    click(item("whatsappSwitch"));
    EXPECT_TRUE(model.whatsapp());
    EXPECT_TRUE(text("permissionsFootnote").endsWith(QStringLiteral("WhatsApp pairing opens right after this.")));

    // The preset replaces the earlier picks with Chatterfold alone, which is what the single-tool
    // title shows. The button pointer fetched earlier still refers to the same item under its new
    // title.
    click(item("presetButton"));
    EXPECT_EQ(text("onboardingPrimaryButton"), QStringLiteral("Start Chatterfold"));
    click(button);
    // The mode is written first and completion last, so a run broken off between the writes is not
    // marked complete with choices still unsaved.
    EXPECT_EQ(stored.writes.first(), QStringLiteral("chatterfold_only"));
    EXPECT_EQ(stored.writes.last(), QStringLiteral("firstRunComplete"));
    // WhatsApp was switched on before the preset, yet the main window is the only one opened.
    EXPECT_EQ(opened, QStringList { QStringLiteral("main") });
}

// Views supplies the window and the mouse, WalkthroughFixture the settings, services and
// clipboard. Views::SetUp touches just the theme, so each test sets the iMessage switch itself.
class WalkthroughView : public Views, public test::WalkthroughFixture { };

TEST_F(WalkthroughView, StepsThroughTheInstallCheckToTheTest)
{
    settings.setImessageEnabled(true);
    auto model = make();
    model->begin();
    // Identities are looked up off the main thread. Waiting here means the view is loaded over
    // finished checks.
    ASSERT_TRUE(identitiesSettled(*model));
    load("SetupWalkthroughView", model.get());

    EXPECT_EQ(text("stepTitle"), QStringLiteral("Check the install"));
    EXPECT_EQ(text("stepCounter"), QStringLiteral("Step 1 of 2"));
    EXPECT_FALSE(item("backButton")->isVisible());
    EXPECT_FALSE(item("allSetButton")->isVisible());

    // A stopped reader service blocks the install step and offers a restart. begin() already made
    // one start, so the click brings the count to 2. The running status is set by hand afterwards,
    // and that is the state in which the step opens again.
    imessage.setStatus(DaemonStatus::stopped());
    QCoreApplication::processEvents();
    QQuickItem *next = item("nextButton");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(item("restartReaderButton")->isVisible());
    click(item("restartReaderButton"));
    EXPECT_EQ(imessage.starts, 2);
    imessage.setStatus(DaemonStatus::running(5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->isEnabled());
    click(next);

    EXPECT_EQ(text("stepTitle"), QStringLiteral("Test iMessage"));
    EXPECT_EQ(item("stepAnnouncement")->property("text").toString(), QStringLiteral("Step 2 of 2: Test iMessage"));
    EXPECT_TRUE(item("testPrompt")->isVisible());
    EXPECT_TRUE(item("noClaudeDesktopText")->isVisible());
    EXPECT_FALSE(item("openClaudeButton")->isVisible());
    QQuickItem *allSet = item("allSetButton");
    EXPECT_TRUE(allSet->isVisible());
    EXPECT_FALSE(allSet->isEnabled());
    click(item("copyPromptButton"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("list my 5 most recent iMessage threads"));

    // The record is dated one second after the start, because one dated at the start itself does
    // not count. Its writer is a companion executable and its access value is ok, so the step is
    // verified and no denial holds the last button back.
    witness(Platform::IMessage, record(model->startedAt().addSecs(1), companion("orrin-drafts-mcp"), "ok"));
    QCoreApplication::processEvents();
    EXPECT_EQ(text("testStatus"), QString::fromUtf8("Claude reached iMessage \u2713"));
    EXPECT_FALSE(item("testPrompt")->isVisible());
    EXPECT_TRUE(allSet->isEnabled());
    int dismissed = 0;
    QObject::connect(model.get(), &SetupWalkthroughModel::dismissRequested, [&] { ++dismissed; });
    click(allSet);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(settings.walkthroughComplete());
}

TEST_F(WalkthroughView, TheConfigurationRowOffersTheWriteAndShowsItsOutcome)
{
    settings.setImessageEnabled(false);
    // The entry has the expected name but a different command, which makes it a conflict. The
    // first click therefore only reports it, and the row passes after overwrite is chosen.
    writeFile(*checks.claudeDesktopConfigPath, R"({"mcpServers":{"zarvo":{"command":"/opt/old/zarvo-mcp"}}})");
    auto model = make();
    model->begin();
    ASSERT_TRUE(identitiesSettled(*model));
    load("SetupWalkthroughView", model.get());

    EXPECT_TRUE(item("claudeConfigHelp")->isVisible());
    click(item("addToConfigButton"));
    EXPECT_TRUE(item("wireOutcome")->isVisible());
    EXPECT_FALSE(item("claudeConfigHelp")->isVisible());
    EXPECT_EQ(text("wireHeading"), QStringLiteral("Conflicting entries: zarvo"));
    click(item("wireAction_overwrite"));
    EXPECT_EQ(model->claudeConfigState(), ClaudeConfigState::found);
    EXPECT_FALSE(item("wireOutcome")->isVisible()) << "a passing row shows neither help nor outcome";
}

} // namespace
} // namespace zarvo
