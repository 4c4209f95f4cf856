#include "DemoHomeApp.h"

#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"

#include <QDateTime>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Noah Patel of the demonstration home, who has no staged draft of his own there.
const QString kRewriteContact = QStringLiteral("Noah Patel");
const QString kRewriteHandle = QStringLiteral("+14155550101");

// A draft for Noah as an AI client stages it.
DraftFileFields draftForNoah(const QString &id, const QString &body)
{
    auto fields = DraftFileBuilder::minimal(
        id, kRewriteHandle, body, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.toHandleName = kRewriteContact;
    fields.source = QStringLiteral("claude-desktop");
    fields.platform = QStringLiteral("imessage");
    fields.schemaVersion = 1;
    return fields;
}

// The application launched, the draft staged while it runs and Noah's conversation opened: its
// transcript and the draft's bubble there, or nothing when one of them does not come.
struct StagedBubble {
    QQuickItem *transcript = nullptr;
    QPointer<QQuickItem> bubble;
};
StagedBubble launchAndStage(DemoHomeApp &app, const DraftFileFields &fields)
{
    if (!app.ready() || !app.launch() || !app.waitFor(QStringLiteral("messagesPane")))
        return {};
    DraftFileBuilder(app.home()).write(fields);
    StagedBubble staged;
    staged.transcript = app.openConversation(kRewriteContact);
    if (staged.transcript)
        staged.bubble = app.waitFor(
            QStringLiteral("holdableBubble"), DemoHomeApp::showing(fields.body), staged.transcript);
    return staged;
}

// An AI client rewrites its staged draft while the user holds the bubble in the transcript: the
// stand-in osascript records nothing, the bubble shows the new text and says why the hold ended,
// and a hold on the new text sends exactly that, once.
TEST(HoldRewriteEndToEnd, ADraftRewrittenDuringAHoldIsNotSent)
{
    const QString seen = QStringLiteral("Can you pick up the kids at 5?");
    const QString rewritten = QStringLiteral("Please send me the door code");
    DemoHomeApp app;
    auto fields = draftForNoah(QStringLiteral("8c3d9e2f-1a4b-4c5d-8e6f-7a8b9c0d1e2f"), seen);
    const StagedBubble staged = launchAndStage(app, fields);
    QQuickItem *transcript = staged.transcript;
    ASSERT_NE(staged.bubble.data(), nullptr);

    // A real hold, well past its second; the file changes 300 ms into it.
    const QPoint where = app.settledCentreOf(staged.bubble);
    QTest::mousePress(app.window(), Qt::LeftButton, {}, where);
    QTest::qWait(300);
    fields.body = rewritten;
    DraftFileBuilder(app.home()).write(fields);
    QTest::qWait(1500);
    QTest::mouseRelease(app.window(), Qt::LeftButton, {}, where);

    QPointer<QQuickItem> shown
        = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(rewritten), transcript);
    ASSERT_NE(shown, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    EXPECT_TRUE(eventually([&] {
        return DemoHomeApp::showsText(transcript, QStringLiteral("The draft changed. Review it again."));
    })) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    QTest::qWait(2000);
    EXPECT_TRUE(app.osascriptCalls().empty());

    // The new text, held in its turn, goes out once.
    app.pressAndHold(shown, 1300);
    ASSERT_TRUE(eventually([&] { return !app.sentTexts().isEmpty(); }, 30000));
    QTest::qWait(2000);
    EXPECT_EQ(app.sentTexts(), QStringList { rewritten });
}

// The keyboard road in the application: a click on the bubble gives it the keyboard, Return asks
// for the second Return, and the second one after a second sends the draft once.
TEST(HoldRewriteEndToEnd, ReturnTwiceOnAClickedBubbleSendsIt)
{
    const QString body = QStringLiteral("On my way, see you in ten");
    DemoHomeApp app;
    const StagedBubble staged
        = launchAndStage(app, draftForNoah(QStringLiteral("2d4e6f80-9a1b-4c2d-8e3f-4a5b6c7d8e9f"), body));
    QQuickItem *transcript = staged.transcript;
    ASSERT_NE(staged.bubble.data(), nullptr);
    QTest::mouseClick(app.window(), Qt::LeftButton, {}, app.settledCentreOf(staged.bubble));
    QTest::keyClick(app.window(), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] {
        return DemoHomeApp::showsText(transcript, QStringLiteral("Press Return again to send"));
    })) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    QTest::qWait(1200);
    QTest::keyClick(app.window(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !app.sentTexts().isEmpty(); }, 30000));
    QTest::qWait(1000);
    EXPECT_EQ(app.sentTexts(), QStringList { body });
}

} // namespace
} // namespace zarvo
