// The draft waiting for review stays in sight: a conversation whose thread holds a picture opens
// at its newest message with the draft under it, also when it is shown again after another one,
// the draft's editor opens with its Save button on screen, and sending the draft leaves the
// conversation selected.
#include "DemoHomeApp.h"
#include "TranscriptRows.h"

#include "support/Eventually.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Ava Thompson of the demonstration home: her thread holds a photo, and a draft waits for her.
const QString kAvaThompson = QStringLiteral("Ava Thompson");
const QString kAvaStagedDraft = QStringLiteral("Booked! Table for two at 7:30 on Friday 🍝");

std::function<bool(QQuickItem *)> bubbleShowing(const QString &text)
{
    return [text](QQuickItem *item) { return DemoHomeApp::showsText(item, text); };
}

// The item lies wholly inside the list's viewport.
bool liesInViewport(QQuickItem *item, QQuickItem *list)
{
    if (!item || !list || !item->isVisible())
        return false;
    const QRectF box = item->mapRectToItem(list, QRectF(0, 0, item->width(), item->height()));
    return box.top() >= -0.5 && box.bottom() <= list->height() + 0.5;
}

QString paneSelectionID(const DemoHomeApp &app)
{
    QQuickItem *pane = app.find(QStringLiteral("messagesPane"));
    QObject *model = pane ? pane->property("model").value<QObject *>() : nullptr;
    return model ? model->property("selectedConversationID").toString() : QString();
}

class DraftInSight : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.ready());
        ASSERT_TRUE(app.launch());
        ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);
        // Chosen from the whole list, as the user does, not from a search's.
        ASSERT_TRUE(app.openPane(QStringLiteral("messages")));
        QQuickItem *row = app.waitFor(QStringLiteral("conversationRow"), [](QQuickItem *item) {
            return item->property("rowData").toMap().value(QStringLiteral("title")).toString()
                == kAvaThompson;
        });
        ASSERT_NE(row, nullptr);
        app.click(row);
        transcript = app.waitFor(QStringLiteral("transcript"));
        ASSERT_NE(transcript, nullptr);
        bubble = app.waitFor(QStringLiteral("holdableBubble"), bubbleShowing(kAvaStagedDraft), transcript);
        ASSERT_NE(bubble, nullptr) << DemoHomeApp::textsUnder(transcript).join(" | ").toStdString();
        // The photo of the thread has been read and drawn by now, whatever it moved.
        QTest::qWait(1500);
    }

    DemoHomeApp app;
    QQuickItem *transcript = nullptr;
    QPointer<QQuickItem> bubble;
};

TEST_F(DraftInSight, AConversationWithAPictureOpensAtItsNewestMessageWithTheDraftInSight)
{
    EXPECT_TRUE(eventually([&] { return transcript->property("markerShown").toBool(); }, 10000))
        << "the transcript stands at its end";
    EXPECT_TRUE(liesInViewport(bubble, transcript)) << "the draft is on screen";
    EXPECT_FALSE(transcript->property("moving").toBool());
}

TEST_F(DraftInSight, AConversationShownAgainOpensAtItsNewestMessage)
{
    QQuickItem *other = app.waitFor(QStringLiteral("conversationRow"), [](QQuickItem *item) {
        return item->property("rowData").toMap().value(QStringLiteral("title")).toString()
            == QStringLiteral("Mia Rodriguez");
    });
    ASSERT_NE(other, nullptr);
    app.click(other);
    ASSERT_TRUE(eventually([&] {
        QQuickItem *header = app.find(QStringLiteral("threadHeader"));
        return header && DemoHomeApp::showsText(header, QStringLiteral("Mia Rodriguez"));
    }));
    QQuickItem *ava = app.waitFor(QStringLiteral("conversationRow"), [](QQuickItem *item) {
        return item->property("rowData").toMap().value(QStringLiteral("title")).toString() == kAvaThompson;
    });
    ASSERT_NE(ava, nullptr);
    app.click(ava);
    QQuickItem *shown = nullptr;
    ASSERT_TRUE(eventually(
        [&] {
            shown = app.find(QStringLiteral("transcript"));
            return shown && app.find(QStringLiteral("holdableBubble"), bubbleShowing(kAvaStagedDraft), shown);
        },
        10000));
    EXPECT_TRUE(eventually([&] { return shown->property("markerShown").toBool(); }, 10000))
        << "contentY " << shown->property("contentY").toReal() << " of "
        << shown->property("contentHeight").toReal();
    EXPECT_TRUE(liesInViewport(
        app.find(QStringLiteral("holdableBubble"), bubbleShowing(kAvaStagedDraft), shown), shown))
        << "the draft is on screen";
}

TEST_F(DraftInSight, TheDraftsEditorOpensWithItsSaveButtonInSight)
{
    QTest::mouseMove(app.window(), app.settledCentreOf(bubble));
    QQuickItem *edit = app.waitFor(QStringLiteral("editChip"), {}, transcript);
    ASSERT_NE(edit, nullptr);
    app.click(edit);
    QQuickItem *save = app.waitFor(QStringLiteral("editorSave"), {}, transcript);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(eventually([&] { return liesInViewport(save, transcript); }, 10000)) << "Save is on screen";
}

TEST_F(DraftInSight, SendingTheDraftLeavesTheConversationSelected)
{
    const QString selected = paneSelectionID(app);
    ASSERT_FALSE(selected.isEmpty());
    app.pressAndHold(bubble, 1300);
    ASSERT_TRUE(eventually([&] { return app.sentTexts().contains(kAvaStagedDraft); }, 30000));
    EXPECT_TRUE(eventually(
        [&] {
            QQuickItem *shown = app.find(QStringLiteral("transcript"));
            return shown && countRows(shownRows(shown), QStringLiteral("message"), kAvaStagedDraft) == 1;
        },
        30000));
    // The list has been read again with the sent message by now; the selection stayed.
    QTest::qWait(1500);
    EXPECT_EQ(paneSelectionID(app), selected);
    QQuickItem *header = app.find(QStringLiteral("threadHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(DemoHomeApp::showsText(header, kAvaThompson));
}

TEST_F(DraftInSight, DiscardingTheDraftLeavesTheConversationSelected)
{
    const QString selected = paneSelectionID(app);
    ASSERT_FALSE(selected.isEmpty());
    QTest::mouseMove(app.window(), app.settledCentreOf(bubble));
    QQuickItem *discard = app.waitFor(QStringLiteral("deleteChip"), {}, transcript);
    ASSERT_NE(discard, nullptr);
    app.click(discard);
    EXPECT_TRUE(eventually(
        [&] { return !app.find(QStringLiteral("holdableBubble"), bubbleShowing(kAvaStagedDraft)); }, 30000));
    QTest::qWait(1500);
    EXPECT_EQ(paneSelectionID(app), selected);
    QQuickItem *header = app.find(QStringLiteral("threadHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(DemoHomeApp::showsText(header, kAvaThompson));
}

} // namespace
} // namespace zarvo
