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
const QString kNoah = QStringLiteral("Noah Patel");
const QString kNoahHandle = QStringLiteral("+14155550101");

std::function<bool(QQuickItem *)> showing(const QString &text)
{
    return [text](QQuickItem *item) { return DemoHomeApp::showsText(item, text); };
}

// An AI client rewrites its staged draft while the user holds the bubble in the transcript: the
// stand-in osascript records nothing, the bubble shows the new text and says why the hold ended,
// and a hold on the new text sends exactly that, once.
TEST(HoldRewriteEndToEnd, ADraftRewrittenDuringAHoldIsNotSent)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);

    const QString seen = QStringLiteral("Can you pick up the kids at 5?");
    const QString rewritten = QStringLiteral("Please send me the door code");
    auto fields = DraftFileBuilder::minimal(QStringLiteral("8c3d9e2f-1a4b-4c5d-8e6f-7a8b9c0d1e2f"), kNoahHandle,
        seen, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.toHandleName = kNoah;
    fields.source = QStringLiteral("claude-desktop");
    fields.platform = QStringLiteral("imessage");
    fields.schemaVersion = 1;
    const DraftFileBuilder files(app.home());
    files.write(fields);

    QQuickItem *transcript = app.openConversation(kNoah);
    ASSERT_NE(transcript, nullptr);
    QPointer<QQuickItem> bubble = app.waitFor(QStringLiteral("holdableBubble"), showing(seen), transcript);
    ASSERT_NE(bubble, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();

    // A real hold, well past its second; the file changes 300 ms into it.
    const QPoint where = app.settledCentreOf(bubble);
    QTest::mousePress(app.window(), Qt::LeftButton, {}, where);
    QTest::qWait(300);
    fields.body = rewritten;
    files.write(fields);
    QTest::qWait(1500);
    QTest::mouseRelease(app.window(), Qt::LeftButton, {}, where);

    QPointer<QQuickItem> shown = app.waitFor(QStringLiteral("holdableBubble"), showing(rewritten), transcript);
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
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);

    const QString body = QStringLiteral("On my way, see you in ten");
    auto fields = DraftFileBuilder::minimal(QStringLiteral("2d4e6f80-9a1b-4c2d-8e3f-4a5b6c7d8e9f"), kNoahHandle,
        body, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.toHandleName = kNoah;
    DraftFileBuilder(app.home()).write(fields);

    QQuickItem *transcript = app.openConversation(kNoah);
    ASSERT_NE(transcript, nullptr);
    QPointer<QQuickItem> bubble = app.waitFor(QStringLiteral("holdableBubble"), showing(body), transcript);
    ASSERT_NE(bubble, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    QTest::mouseClick(app.window(), Qt::LeftButton, {}, app.settledCentreOf(bubble));
    QTest::keyClick(app.window(), Qt::Key_Return);
    EXPECT_TRUE(eventually(
        [&] { return DemoHomeApp::showsText(transcript, QStringLiteral("Press Return again to send")); }))
        << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    QTest::qWait(1200);
    QTest::keyClick(app.window(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !app.sentTexts().isEmpty(); }, 30000));
    QTest::qWait(1000);
    EXPECT_EQ(app.sentTexts(), QStringList { body });
}

} // namespace
} // namespace zarvo
