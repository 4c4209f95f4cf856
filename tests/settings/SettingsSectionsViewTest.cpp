/*
 * Runs the whole Settings pane in a window and follows two messaging flows with real mouse clicks:
 * disconnecting WhatsApp and repairing a failing iMessage service. The messaging section works
 * over a real settings store, but its outside effects are lambdas that read or record fixture
 * members. A test sets a service state or holds back a reset, clicks, and checks both the visible
 * items and those records. Layout must settle before a click, since the click aims at a point on
 * the screen.
 */
#include "settings/MessagingSection.h"
#include "settings/SettingsViewModel.h"

#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/InMemoryDefaults.h"
#include "platform/PlatformWording.h"
#include "preferences/SettingsStore.h"
#include "support/TempHome.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The pane with its messaging section over a real settings store, in a window tall enough for
// the Messaging group.
class SettingsSectionsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        Theme::instance()->setReduceMotion(true);
        Theme::instance()->setSystemDark(false);
        settings.setWhatsappEnabled(true);
        MessagingSection::Dependencies deps;
        deps.settings = &settings;
        deps.defaults = &defaults;
        // Returns the fixture's current value on each call, so a test can change the member and
        // then call refresh to make the section see it.
        deps.imessageStatus = [this] { return reader; };
        deps.whatsapp = [this] { return whatsapp; };
        deps.startIMessage = [this] { ++readerStarts; };
        // Keeps the callback instead of answering, which holds the section in its resetting state
        // until the test chooses to finish it.
        deps.resetSession = [this](std::function<void(MessagingSection::ResetOutcome)> done) {
            pendingReset = std::move(done);
        };
        deps.openWindow = [this](const QString &id) { windows << id; };
        messaging = std::make_unique<MessagingSection>(std::move(deps));
        SettingsViewModel::Options options;
        options.settings = &settings;
        options.focus = &focus;
        options.defaults = &defaults;
        options.sections = { { QStringLiteral("messaging"), messaging.get() } };
        model = std::make_unique<SettingsViewModel>(std::move(options));
        // The loader stays inactive while the model is null, so SettingsView is first created with
        // a real model, once the property is set below.
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.Settings
Item {
    width: 480
    height: 1400
    property var model: null
    Loader {
        anchors.fill: parent
        active: parent.model !== null
        sourceComponent: SettingsView { model: parent.parent.model }
    }
}
)")) << harness.lastError().toStdString();
        harness.root()->setProperty("model", QVariant::fromValue(static_cast<QObject *>(model.get())));
        harness.show();
        settle();
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    // Lets the window lay out and draw what changed (positioners place their children then).
    void settle()
    {
        // The spy is in place before the update is requested, so the frame can't slip by
        // unnoticed. If no frame comes within 5 seconds the wait just ends, and the checks that
        // follow decide the result.
        QSignalSpy frames(&harness.view(), &QQuickWindow::frameSwapped);
        harness.view().update();
        frames.wait(5000);
    }
    QQuickItem *item(const char *name) const
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char *name)
    {
        // Settles first so the centre is worked out from the final layout, and again afterwards so
        // the caller sees the result of the click.
        settle();
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isVisible()) << name;
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(target));
        settle();
    }

    // Comes before the settings store, whose initialiser needs the folder's path.
    TempHome home;
    SettingsStore settings { home.path() };
    SettingsFocusController focus;
    InMemoryDefaults defaults;
    DaemonStatus reader = DaemonStatus::running(3);
    WhatsAppConnection whatsapp { DaemonStatus::running(4), QStringLiteral("connected"), std::nullopt, true };
    int readerStarts = 0;
    std::function<void(MessagingSection::ResetOutcome)> pendingReset;
    QStringList windows;
    std::unique_ptr<MessagingSection> messaging;
    std::unique_ptr<SettingsViewModel> model;
    ViewHarness harness;
};

TEST_F(SettingsSectionsView, TheDisconnectFlow)
{
    EXPECT_FALSE(item("disconnectConfirmation")->isVisible());
    EXPECT_FALSE(item("whatsappPair")->isVisible()) << "paired and healthy: only Disconnect";
    click("whatsappDisconnect");
    ASSERT_TRUE(item("disconnectConfirmation")->isVisible());
    EXPECT_EQ(item("disconnectConfirmationBody")->property("text").toString(),
        PlatformWording::whatsAppDisconnectConfirmation());
    click("disconnectCancel");
    EXPECT_FALSE(item("disconnectConfirmation")->isVisible());
    // An empty callback shows that cancelling never asked for a reset.
    EXPECT_FALSE(pendingReset);

    click("whatsappDisconnect");
    click("disconnectConfirm");
    ASSERT_TRUE(pendingReset);
    EXPECT_FALSE(item("disconnectConfirmation")->isVisible());
    EXPECT_TRUE(item("whatsappResetting")->isVisible());
    EXPECT_FALSE(item("whatsappDisconnect")->isEnabled());

    // Empties the member before the callback runs, so the reset is finished once and the fixture
    // holds no used callback.
    std::exchange(pendingReset, nullptr)({ true, {} });
    settle();
    EXPECT_FALSE(item("whatsappResetting")->isVisible());
    EXPECT_EQ(item("whatsappResetNote")->property("text").toString(), MessagingSection::kDisconnectedNote);
    // The exact list shows that one pairing window was opened in the whole flow, and none by the
    // cancelled attempt.
    EXPECT_EQ(windows, QStringList { QStringLiteral("whatsapp-pairing") });
}

TEST_F(SettingsSectionsView, TheRepairCardComesWithAFailingServiceThatIsOn)
{
    EXPECT_FALSE(item("messagingRepairCard")->isVisible());
    reader = DaemonStatus::crashLooping(5);
    // Changing the fixture's value alone tells the section nothing; refresh makes it read the
    // status again.
    messaging->refresh();
    settle();
    ASSERT_TRUE(item("messagingRepairCard")->isVisible());
    EXPECT_TRUE(item("repairIssue:imessage")->isVisible());
    // WhatsApp is switched on too but still reports running, so it must not be listed.
    EXPECT_FALSE(item("repairIssue:whatsapp")->isVisible());
    click("repairRestartIMessage");
    EXPECT_EQ(readerStarts, 1);

    // Switched off, the same service raises nothing.
    click("transportSwitch:imessage");
    EXPECT_FALSE(settings.imessageEnabled());
    EXPECT_FALSE(item("messagingRepairCard")->isVisible());
    EXPECT_FALSE(item("transportContent:imessage")->isVisible());
}

} // namespace
} // namespace zarvo
