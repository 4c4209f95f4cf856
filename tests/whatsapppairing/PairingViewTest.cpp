/*
 * Checks the pairing view by itself: it is loaded from inline QML, given property values in place
 * of a model, and inspected through items found by name. Tests set the data first and then the
 * phase, which also processes pending events so that the screen is up to date. Clicks go through
 * the real window, and the view's signals raise counters on the root item that the tests read
 * back. One test also decodes the QR code from a grab of the window.
 */
#include "QRReadBack.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "support/Eventually.h"
#include "whatsapppairing/WhatsAppPairingModel.h"
#include "whatsapppairing/WhatsAppQRCodeRenderer.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using Phase = WhatsAppPairingModel::Phase;

class PairingView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The theme is one shared instance, so TearDown has to switch this back for the tests that
        // follow.
        Theme::instance()->setReduceMotion(true);
        // The handlers only count, so a test sees that a button reported its click without
        // anything acting on it. A load error ends the setup here and prints the QML message.
        ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.WhatsAppPairing
WhatsAppPairingView {
    width: 380; height: 480
    property int ready: 0
    property int retries: 0
    property int reconnects: 0
    property int accepted: 0
    onReadyToScan: ready++
    onRetryRequested: retries++
    onReconnectRequested: reconnects++
    onResetAccepted: accepted++
}
)")) << harness.lastError().toStdString();
        harness.show();
        // Mouse clicks and the window grab need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&harness.view()));
    }
    void TearDown() override { Theme::instance()->setReduceMotion(false); }

    // The name must match a property of the view exactly: for an unknown name setProperty adds a
    // dynamic property and reports no error to the test.
    void set(const char *property, const QVariant &value) { harness.root()->setProperty(property, value); }
    // The phase crosses into QML as a plain integer. Events are processed before returning so that
    // callers can check the items directly.
    void showPhase(Phase phase)
    {
        set("phase", int(phase));
        QCoreApplication::processEvents();
    }
    // A missing item is recorded as a failure with its name, and shown() then treats it as not
    // visible.
    QQuickItem *item(const char *name)
    {
        QQuickItem *found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // isVisible() also takes the parents into account, so an item inside a hidden screen counts as
    // not shown.
    bool shown(const char *name)
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    QString text(const char *name) { return item(name)->property("text").toString(); }
    void click(const char *name)
    {
        QTest::mouseClick(&harness.view(), Qt::LeftButton, Qt::NoModifier, ViewHarness::centreOf(item(name)));
    }

    ViewHarness harness;
};

TEST_F(PairingView, EachPhaseShowsItsScreen)
{
    struct Case {
        Phase phase;
        const char *visible;
        QString text;
    };
    // Four phases share one spinner text, so the wording is compared as well as the visibility.
    // Subscribing and AwaitingFirstQR deliberately read the same.
    const Case cases[] = {
        { Phase::StartingDaemon, "pairingSpinnerText", QStringLiteral("Starting WhatsApp…") },
        { Phase::Subscribing, "pairingSpinnerText", QStringLiteral("Generating pairing code…") },
        { Phase::AwaitingFirstQR, "pairingSpinnerText", QStringLiteral("Generating pairing code…") },
        { Phase::PairingHandshake, "pairingSpinnerText",
            QStringLiteral("Phone scanned. Finishing pairing…") },
        { Phase::Connected, "pairingConnectedTitle", QStringLiteral("Connected") },
        { Phase::Error, "pairingProblemTitle", QStringLiteral("Couldn't connect") },
        { Phase::LoggedOutRecovery, "pairingProblemTitle", QStringLiteral("Disconnected") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.visible);
        showPhase(c.phase);
        EXPECT_TRUE(shown(c.visible));
        EXPECT_EQ(text(c.visible), c.text);
        EXPECT_FALSE(shown("pairingInstructions"));
        EXPECT_TRUE(text("pairingFooter").isEmpty()) << "the footer belongs to the code screen";
    }
    // Handled outside the table because it is the one phase here in which the instructions must be
    // visible.
    showPhase(Phase::AwaitingUserReady);
    EXPECT_TRUE(shown("pairingInstructions"));
    EXPECT_EQ(text("pairingInstructionsTitle"), QStringLiteral("Link WhatsApp to this computer"));
    click("readyToScanButton");
    EXPECT_EQ(harness.root()->property("ready").toInt(), 1);
}

TEST_F(PairingView, TheCodeOnScreenReadsBackAsThePayload)
{
    const QString payload = QStringLiteral("2@Xq9ZbM3kL0pR7sT1uV5wY8zA2cE4,Hj3Kl5Mn7Pq9Rs1Tu3Vw5=,AbCd12=,1");
    set("qrImage", WhatsAppQRCodeRenderer::render(payload));
    set("countdownFraction", 0.5);
    set("countdownDescription", QStringLiteral("Pairing code expires in 10 seconds"));
    showPhase(Phase::AwaitingScan);
    ASSERT_TRUE(shown("pairingQRCode"));
    EXPECT_FALSE(shown("pairingQRFailed"));
    EXPECT_EQ(text("pairingFooter"),
        QStringLiteral(
            "Open WhatsApp on your phone → Settings → Linked Devices → Link a Device, then scan this QR."));

    QQuickItem *code = item("pairingQRCode");
    // The layout sets the size some time after the phase change, and a crop taken earlier would
    // miss part of the code.
    ASSERT_TRUE(eventually([&] { return code->width() == 220 && code->height() == 220; }, 10000))
        << "the layout gives the code its 220 by 220";
    const QImage window = harness.grab();
    const qreal ratio = harness.view().devicePixelRatio();
    const QRectF box = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
    // The item is measured in logical units but the grab is in device pixels. At a ratio of 2 the
    // 220 by 220 box becomes a crop of 440 by 440.
    const QImage shot = window.copy(QRect((box.topLeft() * ratio).toPoint(), (box.size() * ratio).toSize()));
    // Decoding the pixels proves more than checking the image property: scaling, margins and
    // colours on screen must leave the code readable.
    EXPECT_EQ(readQRCode(shot), payload.toUtf8());

    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(item("pairingCountdown"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("Pairing code expires in"));
    EXPECT_EQ(bar->text(QAccessible::Description), QStringLiteral("Pairing code expires in 10 seconds"));
}

TEST_F(PairingView, ACodeThatCannotBeDrawnShowsTheFailureText)
{
    set("qrPayload", QString(3000, QLatin1Char('x')));
    // Only the payload was set and no image, which is how the view learns that drawing failed. The
    // countdown stays, since the code still expires.
    showPhase(Phase::AwaitingScan);
    EXPECT_FALSE(shown("pairingQRCode"));
    EXPECT_TRUE(shown("pairingQRFailed"));
    EXPECT_EQ(text("pairingQRFailed"), QStringLiteral("Failed to render QR code"));
    EXPECT_TRUE(shown("pairingCountdown"));
}

TEST_F(PairingView, ServiceTextsArePlainAndTheButtonsReport)
{
    set("errorMessage", QStringLiteral("<b>daemon</b> RPC error 1: <img src=x>"));
    showPhase(Phase::Error);
    // The message can carry text from the service, so markup in it has to appear as typed and must
    // not be formatted or load an image.
    QQuickItem *message = item("pairingProblemText");
    EXPECT_EQ(message->property("textFormat").toInt(), 0) << "Text.PlainText";
    click("pairingProblemButton");
    EXPECT_EQ(harness.root()->property("retries").toInt(), 1);

    showPhase(Phase::LoggedOutRecovery);
    EXPECT_EQ(text("pairingProblemButton"), QStringLiteral("Reconnect…"));
    click("pairingProblemButton");
    EXPECT_EQ(harness.root()->property("reconnects").toInt(), 1);
    set("confirmReset", true);
    // The reconnect click only reports; the confirmation appears once confirmReset is set from
    // outside, as done here. Its button then reports separately through the accepted counter.
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown("pairingResetConfirmation"));
    click("pairingResetConfirm");
    EXPECT_EQ(harness.root()->property("accepted").toInt(), 1);
}

} // namespace
} // namespace zarvo
