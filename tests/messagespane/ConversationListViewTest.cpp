// The conversation column as drawn: the skeleton before the first load, the empty states after
// it, and the row that closes the list while the next page loads.
#include "MessagesPaneTestFixture.h"
#include "design/ViewHarness.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

namespace zarvo {
namespace {

using testing::listedThread;

class ConversationListView : public testing::MessagesPaneTestFixture {
protected:
    void showPane(int height = 700)
    {
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
        QString error;
        ASSERT_TRUE(harness.loadInline(QStringLiteral("import QtQuick\nimport Zarvo.MessagesPane\nMessagesPane { width: 1000; "
                                                      "height: %1; model: paneModel }")
                                           .arg(height)
                                           .toUtf8(),
            &error))
            << error.toStdString();
        harness.show();
    }
    [[nodiscard]] bool shows(const QString &objectName) const
    {
        QQuickItem *item = harness.find(objectName);
        return item && item->isVisible();
    }
    // The texts the item shows, top to bottom.
    [[nodiscard]] static QStringList textsIn(QQuickItem *item)
    {
        QStringList texts;
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible())
                continue;
            const QVariant text = child->property("text");
            if (text.isValid() && !text.toString().isEmpty() && child->inherits("QQuickText"))
                texts.append(text.toString());
        }
        return texts;
    }
    [[nodiscard]] static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    ViewHarness harness;
};

TEST_F(ConversationListView, TheSkeletonStandsUntilTheFirstLoadAndTheEmptyStatesFollow)
{
    showPane();
    // Before the first load: seven placeholder rows, read as one element.
    ASSERT_TRUE(shows(QStringLiteral("listSkeleton")));
    EXPECT_FALSE(shows(QStringLiteral("emptyState")));
    QQuickItem *skeleton = harness.find(QStringLiteral("listSkeleton"));
    int placeholders = 0;
    for (QQuickItem *child : skeleton->childItems())
        placeholders += child->inherits("QQuickRepeater") ? 0 : 1;
    EXPECT_EQ(placeholders, 7);
    EXPECT_EQ(accessibleName(skeleton), QStringLiteral("Loading conversations"));

    // A search before the first load already answers with the search's empty state.
    pane->setSearch(QStringLiteral("zz"));
    settle();
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("emptyState")); }));
    EXPECT_FALSE(shows(QStringLiteral("listSkeleton")));
    EXPECT_EQ(textsIn(harness.find(QStringLiteral("emptyState"))),
        (QStringList { "No matching conversations", "Try a name, number, group, or service." }));

    pane->setSearch(QString());
    settle();
    EXPECT_TRUE(eventually([&] { return shows(QStringLiteral("listSkeleton")); }));

    // A first load that finds nothing.
    install({});
    settle();
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("emptyState")); }));
    EXPECT_FALSE(shows(QStringLiteral("listSkeleton")));
    EXPECT_EQ(textsIn(harness.find(QStringLiteral("emptyState"))),
        (QStringList { "No active conversations", "Start a new draft to begin a conversation." }));
}

TEST_F(ConversationListView, ScrollingToTheEndLoadsOnePageWhileTheLoadingRowClosesTheList)
{
    QList<RecentComposeThread> first;
    for (int i = 0; i < 40; ++i)
        first.append(listedThread(QStringLiteral("imessage-%1").arg(i), QStringLiteral("p%1@example.com").arg(i), i));
    install(first, true);
    QList<RecentComposeThread> older;
    for (int i = 40; i < 45; ++i)
        older.append(listedThread(QStringLiteral("imessage-%1").arg(i), QStringLiteral("p%1@example.com").arg(i), i));
    olderPage = { older, false };
    showPane();
    QQuickItem *list = harness.find(QStringLiteral("conversationList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->property("count").toInt(), 40);
    settle();
    EXPECT_TRUE(runner.jobs.empty()) << "the first rows on screen ask for nothing";
    EXPECT_FALSE(shows(QStringLiteral("conversationPageLoadingRow")));

    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    ASSERT_TRUE(eventually([&] { return pane->pageLoading(); }));
    EXPECT_EQ(runner.jobs.size(), 1u) << "one page for one trip to the end";
    EXPECT_TRUE(eventually([&] { return shows(QStringLiteral("conversationPageLoadingRow")); }));
    EXPECT_EQ(accessibleName(harness.find(QStringLiteral("conversationPageLoadingRow"))),
        QStringLiteral("Loading older conversations"));

    runner.drain();
    settle();
    EXPECT_EQ(list->property("count").toInt(), 45);
    EXPECT_TRUE(eventually([&] { return !shows(QStringLiteral("conversationPageLoadingRow")); }));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle();
    EXPECT_TRUE(runner.jobs.empty()) << "the last page was the end";
}

// Rows kept alive off screen cost memory and frame time on every scroll step: the list holds at
// most twice the rows it shows, at the top, in the middle and at the end of a long list, in a
// tall window and in a short one (where a fixed margin of rows would outnumber those shown).
class ConversationListLiveRows : public ConversationListView, public ::testing::WithParamInterface<int> { };

TEST_P(ConversationListLiveRows, StayWithinTwiceTheVisibleRows)
{
    QList<RecentComposeThread> threads;
    for (int i = 0; i < 300; ++i)
        threads.append(listedThread(QStringLiteral("imessage-%1").arg(i), QStringLiteral("p%1@example.com").arg(i), i));
    install(threads, false);
    showPane(GetParam());
    QQuickItem *list = harness.find(QStringLiteral("conversationList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->property("count").toInt(), 300);
    auto *content = list->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    const auto rows = [&] {
        QList<QQuickItem *> found;
        for (QQuickItem *child : content->childItems()) {
            if (child->isVisible() && QString::fromLatin1(child->metaObject()->className()).startsWith("ConversationRow"))
                found.append(child);
        }
        return found;
    };
    const auto onScreen = [&] {
        const qreal top = list->property("contentY").toReal();
        const qreal bottom = top + list->height();
        int count = 0;
        for (QQuickItem *row : rows())
            count += (row->y() + row->height() > top && row->y() < bottom) ? 1 : 0;
        return count;
    };
    settle();
    ASSERT_GE(onScreen(), 3);
    for (const qreal fraction : { 0.0, 0.5, 1.0 }) {
        const qreal contentHeight = list->property("contentHeight").toReal();
        list->setProperty("contentY", fraction * std::max<qreal>(0, contentHeight - list->height()));
        settle();
        const int shown = onScreen();
        EXPECT_GE(rows().size(), shown);
        EXPECT_LE(rows().size(), 2 * shown) << "at " << fraction << " of the list, " << shown << " rows shown";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowHeights, ConversationListLiveRows, ::testing::Values(700, 320));

} // namespace
} // namespace zarvo
