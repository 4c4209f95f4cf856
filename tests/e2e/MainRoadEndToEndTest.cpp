#include "DemoHomeApp.h"
#include "TranscriptRows.h"

#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Noah Patel of the demonstration home, who has no staged draft of his own there.
const QString kMainRoadContact = QStringLiteral("Noah Patel");
const QString kMainRoadHandle = QStringLiteral("+14155550101");

std::optional<QJsonObject> readStagedDraft(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

TEST(MainRoadEndToEnd, AStagedDraftIsHeldAndSentExactlyOnce)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);

    // An AI client stages a draft while the application runs.
    const QString body = QStringLiteral("Running ten minutes late, order me the usual please");
    auto fields = DraftFileBuilder::minimal(QStringLiteral("5b0f7c1e-8d2a-4c3b-9e4f-0a1b2c3d4e5f"),
        kMainRoadHandle, body, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    fields.toHandleName = kMainRoadContact;
    fields.source = QStringLiteral("claude-desktop");
    fields.platform = QStringLiteral("imessage");
    fields.schemaVersion = 1;
    const QString draftPath = DraftFileBuilder(app.home()).write(fields);

    // It appears on its conversation's row...
    QQuickItem *row = app.searchConversation(kMainRoadContact);
    ASSERT_NE(row, nullptr);
    QQuickItem *chip = app.waitFor(QStringLiteral("draftChip"), {}, row);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->property("count").toInt(), 1);

    // ...on the Drafts page...
    ASSERT_TRUE(app.openPane(QStringLiteral("drafts")));
    QQuickItem *thread
        = app.waitFor(QStringLiteral("draftThreadRow"), DemoHomeApp::showing(kMainRoadContact));
    ASSERT_NE(thread, nullptr)
        << DemoHomeApp::textsUnder(app.window()->contentItem()).join(" | ").toStdString();
    app.click(thread);
    EXPECT_NE(app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body)), nullptr);

    // ...and as a bubble in the transcript, where a 1.3 s hold sends it.
    QQuickItem *transcript = app.openConversation(kMainRoadContact);
    ASSERT_NE(transcript, nullptr);
    QPointer<QQuickItem> bubble
        = app.waitFor(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body), transcript);
    ASSERT_NE(bubble, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    const QPoint where = DemoHomeApp::centreOf(bubble);
    // Messages takes its time over this send, so the bubble is still there, sending, for
    // a second hold and two Returns.
    ASSERT_TRUE(
        app.setOsascriptSteps(nlohmann::json::array({ nlohmann::json::object({ { "delay_ms", 6000 } }) })));
    app.pressAndHold(bubble, 1300);
    ASSERT_TRUE(eventually([&] { return !app.osascriptCalls().empty(); }, 30000));
    ASSERT_TRUE(bubble && bubble->isVisible());
    app.pressAndHold(bubble, 1300);
    ASSERT_TRUE(bubble && bubble->isVisible());
    bubble->forceActiveFocus();
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTest::qWait(1100);
    QTest::keyClick(app.window(), Qt::Key_Return);

    // The file gains its sent time; the transcript shows the message read back from chat.db.
    EXPECT_TRUE(eventually(
        [&] {
            const auto draft = readStagedDraft(draftPath);
            return draft && draft->value(QStringLiteral("sent_at")).isString();
        },
        30000));
    EXPECT_TRUE(eventually(
        [&] {
            const QList<ShownRow> rows = shownRows(transcript);
            return countRows(rows, QStringLiteral("message"), body) == 1
                && countRows(rows, QStringLiteral("draft"), body) == 0;
        },
        30000))
        << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
    EXPECT_TRUE(eventually(
        [&] { return !app.find(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body)); }, 30000));

    // Holds where the bubble was, and Return presses, send nothing more.
    QTest::mousePress(app.window(), Qt::LeftButton, {}, where);
    QTest::qWait(1300);
    QTest::mouseRelease(app.window(), Qt::LeftButton, {}, where);
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTest::qWait(1100);
    QTest::keyClick(app.window(), Qt::Key_Return);

    // History lists it.
    ASSERT_TRUE(app.openPane(QStringLiteral("history")));
    QQuickItem *history = app.waitFor(QStringLiteral("historyPane"));
    ASSERT_NE(history, nullptr);
    EXPECT_NE(app.waitFor(
                  QStringLiteral("historyRowTitle"),
                  [&](QQuickItem *item) {
                      return item->property("text").toString()
                          == QStringLiteral("Sent to ") + kMainRoadContact;
                  },
                  history),
        nullptr)
        << DemoHomeApp::textsUnder(history).join(" | ").toStdString();

    // The Drafts page has nothing left to hold for it.
    ASSERT_TRUE(app.openPane(QStringLiteral("drafts")));
    QTest::qWait(1000);
    EXPECT_EQ(app.find(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body)), nullptr);

    // A restart on the same home: the message is there, the draft is not, and nothing is sent.
    app.stop();
    ASSERT_TRUE(app.launch());
    transcript = app.openConversation(kMainRoadContact);
    ASSERT_NE(transcript, nullptr);
    EXPECT_TRUE(eventually(
        [&] { return countRows(shownRows(transcript), QStringLiteral("message"), body) == 1; }, 30000));
    EXPECT_EQ(countRows(shownRows(transcript), QStringLiteral("draft"), body), 0);
    EXPECT_EQ(app.find(QStringLiteral("holdableBubble"), DemoHomeApp::showing(body)), nullptr);
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTest::qWait(3000);

    EXPECT_EQ(app.sentTexts(), QStringList { body });
    const auto draft = readStagedDraft(draftPath);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->value(QStringLiteral("body")).toString(), body);
}

} // namespace
} // namespace zarvo
