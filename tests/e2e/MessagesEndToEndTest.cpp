#include "DemoHomeApp.h"
#include "TranscriptRows.h"

#include "support/Eventually.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Ava Thompson's staged draft and number in the demonstration home.
const QString kAva = QStringLiteral("Ava Thompson");
const QString kAvaDraft = QStringLiteral("Booked! Table for two at 7:30 on Friday 🍝");
const QString kAvaHandle = QStringLiteral("+12125550100");

TEST(MessagesEndToEnd, AStagedDraftShowsAndATypedMessageIsSentOnceAndReadBack)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);

    // The staged draft file of the home: its chip on the conversation's row...
    QQuickItem *row = app.searchConversation(kAva);
    ASSERT_NE(row, nullptr);
    QQuickItem *chip = app.waitFor(QStringLiteral("draftChip"), {}, row);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->property("count").toInt(), 1);

    // ...and its bubble in the transcript.
    app.click(row);
    QQuickItem *transcript = app.waitFor(QStringLiteral("transcript"));
    ASSERT_NE(transcript, nullptr);
    QQuickItem *bubble = app.waitFor(
        QStringLiteral("holdableBubble"),
        [&](QQuickItem *item) { return DemoHomeApp::showsText(item, kAvaDraft); }, transcript);
    EXPECT_NE(bubble, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();

    // A typed message and Return: one stand-in call, an optimistic bubble at once...
    const QString text = QStringLiteral("See you at the usual place, I'll be there early");
    QQuickItem *composer = app.waitFor(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    app.click(composer);
    ASSERT_TRUE(eventually([&] { return composer->hasActiveFocus(); }));
    app.typeText(text);
    ASSERT_TRUE(eventually([&] { return composer->property("text").toString() == text; }));
    QTest::keyClick(app.window(), Qt::Key_Return);
    EXPECT_EQ(countRows(shownRows(transcript), QStringLiteral("optimistic"), text), 1);

    ASSERT_TRUE(eventually([&] { return !app.osascriptCalls().empty(); }, 30000));
    // ...then the message as the Messages database holds it, in place of the optimistic one.
    EXPECT_TRUE(eventually(
        [&] {
            const QList<ShownRow> rows = shownRows(transcript);
            return countRows(rows, QStringLiteral("message"), text) == 1
                && countRows(rows, QStringLiteral("optimistic"), text) == 0;
        },
        30000));
    EXPECT_NE(app.waitFor(
                  QStringLiteral("transcriptRow"),
                  [&](QQuickItem *item) {
                      return item->property("kind").toString() == QLatin1String("message")
                          && item->property("fromMe").toBool() && DemoHomeApp::showsText(item, text);
                  },
                  transcript),
        nullptr);
    EXPECT_TRUE(composer->property("text").toString().isEmpty());

    // History lists the send.
    ASSERT_TRUE(app.openPane(QStringLiteral("history")));
    QQuickItem *history = app.waitFor(QStringLiteral("historyPane"));
    ASSERT_NE(history, nullptr);
    EXPECT_NE(app.waitFor(
                  QStringLiteral("historyRowDetail"),
                  [&](QQuickItem *item) {
                      return item->property("text").toString().startsWith(QStringLiteral("To ") + kAvaHandle);
                  },
                  history),
        nullptr)
        << DemoHomeApp::textsUnder(history).join(" | ").toStdString();

    // Exactly one call, carrying the typed text to Ava, also a while later.
    QTest::qWait(2000);
    EXPECT_EQ(app.sentTexts(), QStringList { text });
}

// What was typed for one person stays theirs while the user looks elsewhere: another
// conversation, another pane.
TEST(MessagesEndToEnd, TypedTextComesBackAfterAnotherConversationAndAnotherPane)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);
    QObject *pane = app.find(QStringLiteral("messagesPane"))->property("model").value<QObject *>();
    ASSERT_NE(pane, nullptr);
    const auto shownTitle = [&] { return pane->property("selectedTitle").toString(); };
    const auto composerText = [&] {
        QQuickItem *composer
            = app.find(QStringLiteral("composer"), [](QQuickItem *item) { return item->isVisible(); });
        return composer ? composer->property("text").toString() : QString();
    };
    const QString text = QStringLiteral("Half typed, not sent");

    ASSERT_NE(app.openConversation(kAva), nullptr);
    QQuickItem *composer = app.waitFor(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    app.click(composer);
    ASSERT_TRUE(eventually([&] { return composer->hasActiveFocus(); }));
    app.typeText(text);
    ASSERT_TRUE(eventually([&] { return composerText() == text; }));

    // The next conversation by the keyboard (the one before when Ava's is the last), and back.
    Qt::Key away = Qt::Key_Down;
    QTest::keyClick(app.window(), away, Qt::ControlModifier);
    if (!eventually([&] { return shownTitle() != kAva; }, 2000)) {
        away = Qt::Key_Up;
        QTest::keyClick(app.window(), away, Qt::ControlModifier);
    }
    ASSERT_TRUE(eventually([&] { return shownTitle() != kAva; })) << shownTitle().toStdString();
    EXPECT_TRUE(eventually([&] { return composerText().isEmpty(); }));
    QTest::keyClick(app.window(), away == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down, Qt::ControlModifier);
    ASSERT_TRUE(eventually([&] { return shownTitle() == kAva; }));
    EXPECT_TRUE(eventually([&] { return composerText() == text; })) << composerText().toStdString();

    // Another pane and back.
    ASSERT_TRUE(app.openPane(QStringLiteral("history")));
    ASSERT_NE(app.waitFor(QStringLiteral("historyPane")), nullptr);
    ASSERT_TRUE(app.openPane(QStringLiteral("messages")));
    ASSERT_NE(app.waitFor(QStringLiteral("composer")), nullptr);
    EXPECT_TRUE(eventually([&] { return composerText() == text; })) << composerText().toStdString();
    EXPECT_TRUE(app.sentTexts().isEmpty());
}

} // namespace
} // namespace zarvo
