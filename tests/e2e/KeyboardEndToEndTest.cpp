// The console with the keyboard alone: Tab walks the rail, the conversation list, the transcript,
// the composer and its Send button in reading order, each control showing its ring; arrows move
// in the rail and the list; F6 moves between the rail, the list and the open conversation; and a
// conversation and a page are changed without a pointer.
#include "DemoHomeApp.h"

#include "support/Eventually.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The named item at or above the focused one.
QString keyboardHolder(QQuickWindow *window)
{
    for (QQuickItem *up = window->activeFocusItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            return up->objectName();
    }
    return {};
}

// The place in the reading order the focused control belongs to: the rail, the conversation list,
// the transcript (any of its rows and bubbles), the composer or its Send button.
QString readingRegionOf(QQuickWindow *window)
{
    for (QQuickItem *up = window->activeFocusItem(); up; up = up->parentItem()) {
        const QString name = up->objectName();
        if (name == u"iconRail")
            return QStringLiteral("rail");
        if (name == u"conversationList")
            return QStringLiteral("list");
        if (name == u"transcript")
            return QStringLiteral("transcript");
        if (name == u"composer")
            return QStringLiteral("composer");
        if (name == u"sendButton")
            return QStringLiteral("send");
    }
    return {};
}

// A focus ring (a child item named `ringName`, or any visible design-system ring) shows on the item.
bool showsFocusRing(QQuickItem *item)
{
    if (!item)
        return false;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->isVisible()
            && QString::fromUtf8(child->metaObject()->className()).startsWith(u"DSFocusRing"))
            return true;
    }
    return false;
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.ready());
        ASSERT_TRUE(app.launch());
        ASSERT_NE(app.waitFor(QStringLiteral("messagesPane")), nullptr);
        ASSERT_NE(app.waitFor(QStringLiteral("transcript")), nullptr);
        app.window()->requestActivate();
    }
    void key(int k, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(app.window(), Qt::Key(k), modifiers);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QObject *paneModel() const
    {
        QQuickItem *pane = app.find(QStringLiteral("messagesPane"));
        return pane ? pane->property("model").value<QObject *>() : nullptr;
    }
    QString selectedID() const
    {
        QObject *model = paneModel();
        return model ? model->property("selectedConversationID").toString() : QString();
    }
    QQuickItem *focused() const { return app.window()->activeFocusItem(); }

    DemoHomeApp app;
};

TEST_F(Keyboard, TabWalksTheRailTheListTheTranscriptTheComposerAndSendInReadingOrder)
{
    QQuickItem *messagesRow = app.settledRailRow(QStringLiteral("messages"));
    ASSERT_NE(messagesRow, nullptr);
    messagesRow->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(showsFocusRing(messagesRow));

    QStringList order;
    bool ringsShown = true;
    for (int i = 0; i < 80 && !order.contains(QStringLiteral("composer")); ++i) {
        key(Qt::Key_Tab);
        const QString region = readingRegionOf(app.window());
        if (!region.isEmpty() && !order.contains(region))
            order << region;
        // The header's chips show where the keyboard is.
        const QString name = keyboardHolder(app.window());
        if (name == u"sortChip" || name == u"businessChip" || name == u"compactChip"
            || name == u"workPersonalChip") {
            QQuickItem *chip = app.find(name);
            QQuickItem *ring
                = chip ? chip->findChild<QQuickItem *>(QStringLiteral("chipFocusRing")) : nullptr;
            if (!ring || !ring->isVisible()) {
                ringsShown = false;
                ADD_FAILURE() << name.toStdString() << " has the keyboard without a ring";
            }
        }
        if (name == u"conversationRow") {
            EXPECT_TRUE(showsFocusRing(focused()->objectName() == u"conversationRow" ? focused() : nullptr));
        }
    }
    EXPECT_TRUE(ringsShown);
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("rail"), QStringLiteral("list"), QStringLiteral("transcript"),
            QStringLiteral("composer") }))
        << order.join(u' ').toStdString();

    // With words in the composer its Send button is the next stop, and Shift+Tab goes back.
    app.typeText(QStringLiteral("On my way"));
    key(Qt::Key_Tab);
    EXPECT_EQ(keyboardHolder(app.window()), QStringLiteral("sendButton"));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(keyboardHolder(app.window()), QStringLiteral("composer"));

    // Shift+Tab from the list's row leaves the pane's header and goes on back to the rail.
    QStringList back;
    for (int i = 0; i < 120 && !back.contains(QStringLiteral("rail")); ++i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        const QString region = readingRegionOf(app.window());
        if (!region.isEmpty() && !back.contains(region))
            back << region;
    }
    EXPECT_EQ(
        back, (QStringList { QStringLiteral("transcript"), QStringLiteral("list"), QStringLiteral("rail") }))
        << back.join(u' ').toStdString();
}

TEST_F(Keyboard, ArrowsMoveInTheListAndReturnOpensTheRowAndAPageChangesFromTheRail)
{
    // F6 from the composer goes round: the rail, the list, the open conversation.
    QQuickItem *composer = app.waitFor(QStringLiteral("composer"));
    ASSERT_NE(composer, nullptr);
    composer->forceActiveFocus(Qt::TabFocusReason);
    key(Qt::Key_F6);
    EXPECT_EQ(keyboardHolder(app.window()), QStringLiteral("railRow:messages"));
    key(Qt::Key_F6);
    ASSERT_EQ(keyboardHolder(app.window()), QStringLiteral("conversationRow"));
    EXPECT_TRUE(showsFocusRing(focused()));

    // Down selects and opens the next conversation, the keyboard going with it; Up comes back.
    const QString first = selectedID();
    ASSERT_FALSE(first.isEmpty());
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(focused());
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->text(QAccessible::Description).isEmpty()) << "the row reads its preview and time";
    ASSERT_TRUE(row->actionInterface());
    EXPECT_TRUE(row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    key(Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return selectedID() != first; }));
    const QString second = selectedID();
    ASSERT_TRUE(eventually([&] {
        return focused() && focused()->objectName() == u"conversationRow"
            && focused()->property("selected").toBool();
    }));
    key(Qt::Key_Up);
    ASSERT_TRUE(eventually([&] { return selectedID() == first; }));
    EXPECT_TRUE(focused()->property("selected").toBool());
    key(Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return selectedID() == second; }));
    key(Qt::Key_Up);
    ASSERT_TRUE(eventually([&] { return selectedID() == first; }));

    // Down the list to a conversation with a history, its rows in.
    const auto hasHistory = [&] {
        QQuickItem *transcript
            = app.find(QStringLiteral("transcript"), [](QQuickItem *item) { return item->isVisible(); });
        return transcript && transcript->property("count").toInt() > 2;
    };
    for (int i = 0; i < 6 && !eventually(hasHistory, 3000); ++i)
        key(Qt::Key_Down);
    ASSERT_TRUE(hasHistory());
    ASSERT_EQ(keyboardHolder(app.window()), QStringLiteral("conversationRow"));
    // F6 again: the newest row of the transcript in sight takes the keyboard, and Up walks back.
    key(Qt::Key_F6);
    ASSERT_TRUE(eventually([&] {
        return keyboardHolder(app.window()) == u"transcriptRow" && focused()->property("index").toInt() > 0;
    }));
    QQuickItem *newest = focused();
    EXPECT_TRUE(showsFocusRing(newest));
    key(Qt::Key_Up);
    EXPECT_EQ(keyboardHolder(app.window()), QStringLiteral("transcriptRow"));
    EXPECT_NE(focused(), newest);
    EXPECT_LT(focused()->property("index").toInt(), newest->property("index").toInt());
    EXPECT_TRUE(showsFocusRing(focused()));

    // The rail: Down to the next row, Return opens its page.
    key(Qt::Key_F6, Qt::ShiftModifier);
    key(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_EQ(keyboardHolder(app.window()), QStringLiteral("railRow:messages"));
    key(Qt::Key_Down);
    const QString next = keyboardHolder(app.window());
    ASSERT_TRUE(next.startsWith(QStringLiteral("railRow:")) && next != QStringLiteral("railRow:messages"))
        << next.toStdString();
    key(Qt::Key_Up);
    EXPECT_EQ(keyboardHolder(app.window()), QStringLiteral("railRow:messages"));
    key(Qt::Key_Up);
    EXPECT_EQ(keyboardHolder(app.window()), QStringLiteral("railRow:messages"))
        << "the walk stops at the top";
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_NE(
        app.waitFor(QStringLiteral("threadList"), {}, app.find(QStringLiteral("consoleDetail"))), nullptr)
        << "the row after Messages, Drafts, opened";
}

} // namespace
} // namespace zarvo
