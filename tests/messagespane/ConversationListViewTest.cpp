// The conversation column as drawn: the skeleton before the first load, the empty states after
// it, and the row that closes the list while the next page loads.
#include "MessagesPaneTestFixture.h"
#include "design/ViewHarness.h"

#include <QAccessible>
#include <QColor>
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
    // The first item below `root` in its visual tree with the object name.
    [[nodiscard]] static QQuickItem *itemWithin(QQuickItem *root, const QString &objectName)
    {
        if (!root)
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == objectName)
                return child;
            if (QQuickItem *found = itemWithin(child, objectName))
                return found;
        }
        return nullptr;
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

// In a window too short for it, the empty list's message scrolls, so its Compose button can
// still be reached.
TEST_F(ConversationListView, TheEmptyStateScrollsInAShortWindow)
{
    showPane(300);
    install({});
    settle();
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("emptyState")); }));
    QQuickItem *scroll = harness.find(QStringLiteral("emptyStateScroll"));
    ASSERT_NE(scroll, nullptr);
    const qreal contentHeight = scroll->property("contentHeight").toReal();
    EXPECT_GT(contentHeight, scroll->height()) << "the message and its padding are taller than the room";
    EXPECT_GE(contentHeight, 320 + 48);
    scroll->setProperty("contentY", contentHeight - scroll->height());
    settle();
    QQuickItem *empty = harness.find(QStringLiteral("emptyState"));
    const QPointF bottom = empty->mapToItem(scroll, QPointF(0, empty->height()));
    EXPECT_LE(bottom.y(), scroll->height()) << "scrolled to its end, the whole message is in sight";
}

// With nothing to select, the detail column says so as the list does, with its Compose button;
// while a transcript is on its way it shows the conversation's title instead.
TEST_F(ConversationListView, TheDetailColumnShowsTheEmptyStateWhileNothingIsSelected)
{
    showPane();
    EXPECT_FALSE(shows(QStringLiteral("detailEmptyState"))) << "before the first load the skeleton speaks";
    install({});
    settle();
    ASSERT_TRUE(eventually([&] { return shows(QStringLiteral("detailEmptyState")); }));
    EXPECT_FALSE(shows(QStringLiteral("emptyDetail")));
    QQuickItem *message = harness.find(QStringLiteral("detailEmptyMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(textsIn(message),
        (QStringList { "No active conversations", "Start a new draft to begin a conversation." }));
    const QList<QQuickItem *> buttons
        = message->findChildren<QQuickItem *>(QStringLiteral("emptyStateCompose"));
    EXPECT_EQ(buttons.size(), 1);
    for (QQuickItem *item : harness.root()->findChildren<QQuickItem *>())
        EXPECT_FALSE(item->isVisible()
            && item->property("text").toString() == QStringLiteral("Select a conversation"));

    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("ada@example.com"), 1) });
    settle();
    EXPECT_TRUE(eventually([&] { return !shows(QStringLiteral("detailEmptyState")); }));
    EXPECT_TRUE(shows(QStringLiteral("emptyDetail")))
        << "the selected conversation's title, no transcript made here";
}

// The Messages database card stands above the title, the address-book card below the header.
TEST_F(ConversationListView, TheAccessCardStandsAboveTheTitleAndTheContactsCardBelowTheHeader)
{
    showPane(700,
        QStringLiteral(
            "accessGate: QtObject { property bool cardShown: true; property real spacing: 14; "
            "property string title: \"Messages needs Full Disk Access\"; property string explanation: \"x\"; "
            "property string settingsButtonText: \"\"; property string accessibleLabel: \"card\"; function "
            "probe() {} } "
            "contactsBanner: QtObject { property bool shown: true; property string headlineText: "
            "\"Contacts\"; "
            "property string bodyText: \"y\"; property string primaryButtonText: \"\"; property bool "
            "recheckShown: false; "
            "function primaryAction() {} function recheck() {} }"));
    install({ listedThread(QStringLiteral("imessage-1"), QStringLiteral("ada@example.com"), 1) });
    settle();
    QQuickItem *gate = harness.find(QStringLiteral("messagesAccessGate"));
    QQuickItem *banner = harness.find(QStringLiteral("messagesContactsBanner"));
    QQuickItem *search = harness.find(QStringLiteral("conversationSearchField"));
    QQuickItem *list = harness.find(QStringLiteral("conversationList"));
    ASSERT_TRUE(gate && banner && search && list);
    ASSERT_TRUE(gate->isVisible() && banner->isVisible());
    QQuickItem *title = nullptr;
    for (QQuickItem *item : harness.root()->findChildren<QQuickItem *>())
        if (item->isVisible() && item->property("text").toString() == QStringLiteral("Messages")
            && item->inherits("QQuickText"))
            title = item;
    ASSERT_NE(title, nullptr);
    const auto top = [&](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
    const auto bottom = [&](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height())).y(); };
    EXPECT_LE(bottom(gate), top(title));
    EXPECT_NEAR(top(title) - bottom(gate), 14, 0.5) << "the card stands 14 points above the title";
    EXPECT_LT(bottom(title), top(search));
    EXPECT_LT(bottom(search), top(banner));
    EXPECT_LE(bottom(banner), top(list));
}

// A row's fills are the design's row tokens; its priority chip carries the reason for its
// tooltip; compact rows, which have no avatar, mark a WhatsApp chat themselves.
TEST_F(ConversationListView, RowsFillWithTheRowTokensAndMarkTheirPriorityAndPlatform)
{
    QString error;
    ASSERT_TRUE(harness.loadInline(
        "import QtQuick\nimport Zarvo.MessagesPane\nColumn { width: 340\n"
        "  ConversationRow { objectName: \"plainRow\"; width: 340; reduceMotion: true\n"
        "    rowData: ({ id: \"a\", title: \"Ava Thompson\", platform: \"iMessage\", rowDate: \"10:42\" }) "
        "}\n"
        "  ConversationRow { objectName: \"selectedRow\"; width: 340; reduceMotion: true; selected: true\n"
        "    rowData: ({ id: \"b\", title: \"Ava Thompson\", platform: \"WhatsApp\", priorityLevel: 2,\n"
        "                priorityReason: \"Owes a reply about Friday\" }) }\n"
        "  ConversationRow { objectName: \"compactIMessage\"; width: 340; compact: true; reduceMotion: true\n"
        "    rowData: ({ id: \"c\", title: \"Ava Thompson\", platform: \"iMessage\" }) }\n"
        "  ConversationRow { objectName: \"compactWhatsApp\"; width: 340; compact: true; reduceMotion: true\n"
        "    rowData: ({ id: \"d\", title: \"Ava Thompson\", platform: \"WhatsApp\" }) }\n"
        "}",
        &error))
        << error.toStdString();
    harness.show();
    settle();
    QQuickItem *plain = harness.find(QStringLiteral("plainRow"));
    QQuickItem *selected = harness.find(QStringLiteral("selectedRow"));
    ASSERT_TRUE(plain && selected);
    QObject *palette = plain->property("palette").value<QObject *>();
    ASSERT_NE(palette, nullptr);
    QTest::mouseMove(&harness.view(), ViewHarness::centreOf(harness.find(QStringLiteral("compactWhatsApp"))));
    EXPECT_EQ(selected->property("color").value<QColor>(), palette->property("g160").value<QColor>());
    EXPECT_TRUE(eventually([&] { return plain->property("color").value<QColor>().alpha() == 0; }))
        << "a row at rest is clear";
    QTest::mouseMove(&harness.view(), ViewHarness::centreOf(plain));
    EXPECT_TRUE(eventually([&] {
        return plain->property("color").value<QColor>() == palette->property("g130").value<QColor>();
    })) << "hover";
    QTest::mouseMove(&harness.view(), ViewHarness::centreOf(selected));
    EXPECT_TRUE(eventually([&] { return plain->property("color").value<QColor>().alpha() == 0; }));
    EXPECT_EQ(selected->property("color").value<QColor>(), palette->property("g160").value<QColor>())
        << "a selected row under the pointer keeps its fill";

    QQuickItem *chip = itemWithin(selected, QStringLiteral("priorityChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isVisible());
    EXPECT_EQ(chip->property("reason").toString(), QStringLiteral("Owes a reply about Friday"));
    QQuickItem *plainChip = itemWithin(plain, QStringLiteral("priorityChip"));
    EXPECT_TRUE(plainChip && !plainChip->isVisible());

    QQuickItem *imessage
        = itemWithin(harness.find(QStringLiteral("compactIMessage")), QStringLiteral("compactPlatformMark"));
    QQuickItem *whatsapp
        = itemWithin(harness.find(QStringLiteral("compactWhatsApp")), QStringLiteral("compactPlatformMark"));
    ASSERT_TRUE(imessage && whatsapp);
    EXPECT_FALSE(imessage->isVisible());
    EXPECT_TRUE(whatsapp->isVisible());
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
    // The row at a height of the list, or the nearest one inwards when the height falls in the
    // 2 points between two rows.
    const auto rowAt = [&](qreal y) {
        int index = -1;
        const qreal inwards = y < list->height() / 2 ? 1 : -1;
        for (int step = 0; step < 4 && index < 0; ++step)
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, list->width() / 2),
                Q_ARG(qreal, list->property("contentY").toReal() + y + inwards * step));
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
    // A screen holds one row more at some scroll positions (a row cut at each edge).
    EXPECT_LE(120 - 1 - lastShown, 3 * (screen + 1));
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
