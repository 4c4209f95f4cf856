// The conversation column as drawn: the skeleton before the first load, the empty states after
// it, and the row that closes the list while the next page loads.
#include "MessagesPaneTestFixture.h"
#include "design/ViewHarness.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QTest>
#include <atomic>

namespace zarvo {
namespace {

using testing::listedThread;

QList<RecentComposeThread> numberedThreads(int count)
{
    QList<RecentComposeThread> threads;
    for (int i = 0; i < count; ++i)
        threads.append(listedThread(QStringLiteral("imessage-%1").arg(i), QStringLiteral("p%1@example.com").arg(i), i));
    return threads;
}

// Incubation that runs only when the test says: what is made between frames waits for it.
class SteppedIncubation : public QQmlIncubationController {
public:
    // One short step of the incubation at the head of the queue.
    void step()
    {
        std::atomic<bool> carryOn { false };
        incubateWhile(&carryOn);
    }
    void finish()
    {
        for (int i = 0; i < 100000 && incubatingObjectCount() > 0; ++i)
            incubateFor(50);
    }
};

class ConversationListView : public testing::MessagesPaneTestFixture {
protected:
    // `properties` are further property lines of the pane.
    void showPane(int height = 700, const QString &properties = {})
    {
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
        QString error;
        ASSERT_TRUE(harness.loadInline(QStringLiteral("import QtQuick\nimport Zarvo.MessagesPane\nMessagesPane { width: 1000; "
                                                      "height: %1; model: paneModel; %2 }")
                                           .arg(height)
                                           .arg(properties)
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
    for (int i = 0; i < 60; ++i)
        first.append(listedThread(QStringLiteral("imessage-%1").arg(i), QStringLiteral("p%1@example.com").arg(i), i));
    install(first, true);
    QList<RecentComposeThread> older;
    for (int i = 60; i < 65; ++i)
        older.append(listedThread(QStringLiteral("imessage-%1").arg(i), QStringLiteral("p%1@example.com").arg(i), i));
    olderPage = { older, false };
    showPane();
    QQuickItem *list = harness.find(QStringLiteral("conversationList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->property("count").toInt(), 60);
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
    EXPECT_EQ(list->property("count").toInt(), 65);
    EXPECT_TRUE(eventually([&] { return !shows(QStringLiteral("conversationPageLoadingRow")); }));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    settle();
    EXPECT_TRUE(runner.jobs.empty()) << "the last page was the end";
}

// Paging asks ahead: a reader scrolling down finds the next page asked for while three screens
// of rows are still below, not once the end shows.
TEST_F(ConversationListView, TheNextPageIsAskedForThreeScreensBeforeTheEnd)
{
    install(numberedThreads(120), true);
    olderPage = { {}, false };
    showPane();
    QQuickItem *list = harness.find(QStringLiteral("conversationList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->property("count").toInt(), 120);
    settle();
    ASSERT_TRUE(runner.jobs.empty());
    const auto rowAt = [&](qreal y) {
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 10),
            Q_ARG(qreal, list->property("contentY").toReal() + y));
        return index;
    };
    const int screen = rowAt(list->height() - 1) - rowAt(0) + 1;
    ASSERT_GE(screen, 5);
    // Step down a row at a time, as a reader does, until the page is asked for.
    int lastShown = -1;
    for (int i = 0; i < 400 && runner.jobs.empty(); ++i) {
        list->setProperty("contentY", list->property("contentY").toReal() + 20);
        settle();
        lastShown = rowAt(list->height() - 1);
    }
    ASSERT_EQ(runner.jobs.size(), 1u);
    EXPECT_TRUE(pane->pageLoading());
    EXPECT_FALSE(list->property("atYEnd").toBool());
    EXPECT_GE(120 - 1 - lastShown, 3 * screen - 3) << "rows below the screen when the page was asked for";
    EXPECT_LE(120 - 1 - lastShown, 3 * screen + 1);
    runner.drain();
}

// In the application the rows' content is made between frames: the rows stand at once (their
// selection, heights and the list's count right), the content comes in over the incubation's
// steps, and neither the view's position nor any row moves when it does, also when a large
// change of the list brings new rows on screen.
TEST_F(ConversationListView, IncubatedRowsComeInOverFramesWhereTheyStand)
{
    install(numberedThreads(300));
    pane->selectConversation(QStringLiteral("imessage-3"));
    SteppedIncubation incubation;
    harness.view().engine()->setIncubationController(&incubation);
    showPane(700, QStringLiteral("incubateRows: true"));
    QQuickItem *list = harness.find(QStringLiteral("conversationList"));
    ASSERT_NE(list, nullptr);
    auto *content = list->property("contentItem").value<QQuickItem *>();
    ASSERT_NE(content, nullptr);
    const auto shownRows = [&] {
        const qreal top = list->property("contentY").toReal();
        QList<QQuickItem *> rows;
        for (QQuickItem *child : content->childItems()) {
            if (child->isVisible() && child->objectName() == QLatin1String("conversationRow")
                && child->y() + child->height() > top && child->y() < top + list->height())
                rows.append(child);
        }
        return rows;
    };
    const auto idOf = [](QQuickItem *row) { return row->property("rowData").toMap().value("id").toString(); };
    const auto ready = [&] {
        int n = 0;
        for (QQuickItem *row : shownRows())
            n += row->property("contentReady").toBool() ? 1 : 0;
        return n;
    };
    const auto placements = [&] {
        QMap<QString, qreal> at;
        for (QQuickItem *row : shownRows())
            at.insert(idOf(row), row->y());
        return at;
    };
    // The shown rows' content comes in, and nothing moves meanwhile. Rows made anew stand empty
    // until the incubation runs; rows the list takes back from its pool of reused rows keep
    // theirs.
    const auto comeIn = [&](const char *when, bool madeAnew) {
        SCOPED_TRACE(when);
        const qsizetype shown = shownRows().size();
        ASSERT_GE(shown, 5);
        const QMap<QString, qreal> before = placements();
        const qreal contentY = list->property("contentY").toReal();
        if (madeAnew) {
            EXPECT_EQ(ready(), 0) << "no content is made before the incubation runs";
            for (int i = 0; i < 100000 && ready() == 0; ++i)
                incubation.step();
            EXPECT_GT(ready(), 0);
            EXPECT_LT(ready(), shown) << "the rows come in over several steps";
        }
        incubation.finish();
        settle();
        EXPECT_EQ(ready(), shownRows().size());
        EXPECT_EQ(list->property("contentY").toReal(), contentY);
        EXPECT_EQ(placements(), before) << "a row moved when its content came";
    };

    // The first screen.
    EXPECT_EQ(list->property("count").toInt(), 300);
    for (QQuickItem *row : shownRows())
        EXPECT_EQ(row->property("selected").toBool(), idOf(row) == QLatin1String("imessage-3"));
    comeIn("first screen", true);

    // A screen further down, placed at rest, and one after a large change: 200 newer
    // conversations head the list.
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 150), Q_ARG(int, 1 /* ListView.Beginning */));
    settle();
    comeIn("placed at a row", false);

    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    settle();
    incubation.finish();
    settle();
    QList<RecentComposeThread> threads;
    for (int i = 0; i < 200; ++i)
        threads.append(listedThread(QStringLiteral("draft-%1").arg(i), QStringLiteral("d%1@example.com").arg(i), -200 + i));
    threads.append(numberedThreads(300));
    install(threads);
    settle();
    EXPECT_EQ(list->property("count").toInt(), 500);
    EXPECT_EQ(pane->listModel().property("count").toInt(), 500);
    EXPECT_EQ(selected(), QStringLiteral("imessage-3"));
    comeIn("after a large change", false);
    for (QQuickItem *row : shownRows())
        EXPECT_EQ(row->property("selected").toBool(), idOf(row) == QLatin1String("imessage-3"));

    harness.view().engine()->setIncubationController(nullptr);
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
