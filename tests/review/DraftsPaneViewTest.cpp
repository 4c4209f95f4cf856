#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "review/DraftsPaneModel.h"
#include "review/ReviewBubbleHost.h"
#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace zarvo;

namespace {

const QDateTime kPaneViewNow(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);
constexpr int kContextMessages = 300;

QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (!item)
        return found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found += itemsNamed(child, name);
    return found;
}

// The Drafts page in a window over one conversation with a long context, a draft sent yesterday
// and a waiting draft; optionally more conversations with a draft each, staged earlier. `loaded`
// sees the page as made, before the window has shown it or run its event loop.
struct PageFixture {
    explicit PageFixture(int otherConversations = 0, const std::function<void(ViewHarness &)> &loaded = {})
    {
        processes.add(::getpid(), {});
        DraftFileBuilder files { home.path() };
        auto context = nlohmann::ordered_json::array();
        for (int i = 0; i < kContextMessages; ++i) {
            context.push_back(DraftFileBuilder::contextMessage(i % 2 == 0, QStringLiteral("Context %1").arg(i),
                QDateTime(QDate(2026, 6, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODate)));
        }
        DraftFileFields waiting = DraftFileBuilder::minimal(QStringLiteral("w1"), QStringLiteral("+15550100"),
            QStringLiteral("Still waiting"), QStringLiteral("2026-06-10T09:00:00Z"));
        waiting.contextMessages = context;
        files.write(waiting);
        DraftFileFields sent = DraftFileBuilder::minimal(QStringLiteral("s1"), QStringLiteral("+15550100"),
            QStringLiteral("Already <b>gone</b>"), QStringLiteral("2026-06-09T08:00:00Z"));
        sent.sentAt = QStringLiteral("2026-06-09T08:00:05Z");
        files.write(sent);
        for (int i = 0; i < otherConversations; ++i) {
            files.write(DraftFileBuilder::minimal(QStringLiteral("o%1").arg(i), QStringLiteral("+1555020%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("A longer draft for another conversation, long enough to wrap in its bubble (%1)").arg(i),
                QDateTime(QDate(2026, 6, 8), QTime(9, 0), Qt::UTC).addSecs(-i * 60).toString(Qt::ISODate)));
        }
        store.reload();
        deps.store = &store;
        deps.scheduler = &scheduler;
        host = std::make_unique<ReviewBubbleHost>(deps);
        page = std::make_unique<DraftsPaneModel>(store, scheduler, host.get());
        harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("draftsPage"), page.get());
        harness.view().resize(1100, 760);
        QString error;
        EXPECT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.Review
DraftsPane { width: 1100; height: 760; model: draftsPage }
)",
            &error))
            << error.toStdString();
        if (loaded)
            loaded(harness);
        harness.show();
    }

    QList<QQuickItem *> named(const char *name) const { return itemsNamed(harness.root(), QString::fromLatin1(name)); }
    QQuickItem *textIn(QQuickItem *under, const char *name) const
    {
        const auto found = itemsNamed(under, QString::fromLatin1(name));
        return found.isEmpty() ? nullptr : found.first();
    }

    TempHome home;
    VirtualScheduler scheduler { kPaneViewNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftStore store { scheduler, approvals, processes, home.path() };
    ReviewBubbleModel::Dependencies deps;
    std::unique_ptr<ReviewBubbleHost> host;
    std::unique_ptr<DraftsPaneModel> page;
    ViewHarness harness;
};

// Until the store has read its folders (on a worker) the page does not claim that nothing
// waits: both columns say the drafts are loading, and the rows come once the read is published.
void loadingPage(bool withDraft, const QStringList &titlesOnceRead)
{
    TempHome home;
    if (withDraft) {
        DraftFileBuilder { home.path() }.write(DraftFileBuilder::minimal(QStringLiteral("w1"),
            QStringLiteral("+15550100"), QStringLiteral("Waiting"), QStringLiteral("2026-06-10T09:00:00Z")));
    }
    VirtualScheduler scheduler { kPaneViewNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    processes.add(::getpid(), {});
    DraftStore store { scheduler, approvals, processes, home.path() };
    ReviewBubbleModel::Dependencies deps;
    deps.store = &store;
    deps.scheduler = &scheduler;
    ReviewBubbleHost host(deps);
    DraftsPaneModel page(store, scheduler, &host);
    ViewHarness harness;
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("draftsPage"), &page);
    harness.view().resize(1100, 760);
    QString error;
    ASSERT_TRUE(harness.loadInline(R"(
import QtQuick
import Zarvo.Review
DraftsPane { width: 1100; height: 760; model: draftsPage }
)",
        &error))
        << error.toStdString();
    ASSERT_FALSE(store.loaded()) << "the first read is delivered through the event loop";
    const auto titles = [&] {
        QStringList texts;
        for (const char *column : { "listEmptyState", "detailEmptyState" }) {
            const QList<QQuickItem *> states = itemsNamed(harness.root(), QString::fromLatin1(column));
            const QList<QQuickItem *> title
                = states.isEmpty() ? QList<QQuickItem *>() : itemsNamed(states.first(), QStringLiteral("emptyStateTitle"));
            texts << (title.isEmpty() || !states.first()->isVisible() ? QString() : title.first()->property("text").toString());
        }
        return texts;
    };
    EXPECT_EQ(titles(), QStringList({ QStringLiteral("Loading drafts…"), QStringLiteral("Loading drafts…") }));

    harness.show();
    ASSERT_TRUE(eventually([&] { return store.loaded(); }));
    ASSERT_TRUE(eventually([&] { return titles() == titlesOnceRead; })) << titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(itemsNamed(harness.root(), QStringLiteral("draftThreadRow")).size(), withDraft ? 1 : 0);
}

TEST(DraftsPaneViewTest, UntilTheFirstReadIsPublishedThePageSaysItIsLoading)
{
    struct Case {
        const char *name;
        bool withDraft;
        QStringList titlesOnceRead; // of the list's and the detail's empty states (none: hidden)
    };
    const QString none;
    const QString empty = QStringLiteral("No drafts waiting");
    const QList<Case> cases {
        { "one waiting draft", true, { none, none } },
        { "an empty folder", false, { empty, empty } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadingPage(c.withDraft, c.titlesOnceRead);
    }
}


// The detail builds only the rows in sight: the page opens at the waiting draft with the sent
// draft above it, and of the long context only the messages near the end exist.
TEST(DraftsPaneViewTest, TheDetailBuildsTheRowsInSightAndOpensAtTheWaitingDraft)
{
    PageFixture f;
    ASSERT_TRUE(eventually([&] { return !f.named("holdableBubble").isEmpty(); }));
    const QList<QQuickItem *> context = f.named("contextBubble");
    EXPECT_LT(context.size(), kContextMessages / 3) << "context rows are built as they come into view";

    const QList<QQuickItem *> sent = f.named("confirmedMessageBubble");
    ASSERT_EQ(sent.size(), 1);
    QQuickItem *body = f.textIn(sent.first(), "confirmedBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("text").toString(), QStringLiteral("Already <b>gone</b>"));
    EXPECT_EQ(body->property("textFormat").toInt(), int(Qt::PlainText));
    QQuickItem *label = f.textIn(sent.first(), "confirmedSentLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->property("text").toString().startsWith(QStringLiteral("Sent ")));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(sent.first());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Sent message. Already <b>gone</b>"));
    EXPECT_EQ(f.named("pendingDivider").size(), 1);
}

// A draft staged for the shown conversation arrives as one new entry: the entries already shown
// keep their delegates (a hold or an open editor in them stays), and the new one settles in place.
TEST(DraftsPaneViewTest, ADraftStagedForTheShownConversationKeepsTheOtherEntries)
{
    PageFixture f;
    ASSERT_TRUE(eventually([&] { return f.named("holdableBubble").size() == 1; }));
    const auto entryFor = [&](const QString &key) -> QQuickItem * {
        for (QQuickItem *item : f.named("transcriptEntry")) {
            if (item->property("modelData").toMap().value(QStringLiteral("key")).toString() == key)
                return item;
        }
        return nullptr;
    };
    QPointer<QQuickItem> waiting = entryFor(QStringLiteral("w1"));
    QPointer<QQuickItem> sentBubble = entryFor(QStringLiteral("sent-s1"));
    ASSERT_TRUE(waiting && sentBubble);

    DraftFileBuilder files { f.home.path() };
    files.write(DraftFileBuilder::minimal(QStringLiteral("w2"), QStringLiteral("+15550100"), QStringLiteral("One more"),
        QStringLiteral("2026-06-10T10:00:00Z")));
    f.store.reload();
    ASSERT_TRUE(eventually([&] { return f.named("holdableBubble").size() == 2; }));
    EXPECT_EQ(entryFor(QStringLiteral("w1")), waiting.data()) << "the waiting draft's entry stays";
    EXPECT_EQ(entryFor(QStringLiteral("sent-s1")), sentBubble.data()) << "the sent bubble's entry stays";
    // The new entry ends where the column puts it, fully shown.
    QQuickItem *added = entryFor(QStringLiteral("w2"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(eventually([&] { return added->opacity() == 1.0 && added->x() == waiting->x(); }));
}

// Both lists have their size when the page is made, so they build the rows in sight then, each at
// the width it is shown at: when the window first lays the page out, no row in sight is made
// anew, laid out again at another width, or dropped.
TEST(DraftsPaneViewTest, TheListsBuildTheRowsInSightAsThePageIsMadeAtTheirWidth)
{
    struct Made {
        QPointer<QQuickItem> item;
        qreal width;
    };
    const char *const lists[] = { "threadList", "detailTranscript" };
    const char *const rows[] = { "draftThreadRow", "transcriptEntry" };
    QHash<QQuickItem *, Made> made;
    PageFixture f(30, [&](ViewHarness &harness) {
        for (const char *name : rows) {
            for (QQuickItem *item : itemsNamed(harness.root(), QString::fromLatin1(name)))
                made.insert(item, { item, item->width() });
        }
    });
    ASSERT_TRUE(eventually([&] { return !f.named("holdableBubble").isEmpty(); }));
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i]);
        QQuickItem *list = f.harness.find(QString::fromLatin1(lists[i]));
        ASSERT_NE(list, nullptr);
        int inSight = 0;
        for (int index = 0; index < list->property("count").toInt(); ++index) {
            // The rows the list has placed: a row still being made for its cache has no place yet.
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
            if (!entry)
                continue;
            const qreal top = entry->mapToItem(list, QPointF(0, 0)).y();
            if (top + entry->height() <= 0 || top >= list->height())
                continue;
            ++inSight;
            ASSERT_TRUE(made.contains(entry)) << "row " << index << " in sight at " << top << " was made after the page";
            EXPECT_EQ(entry->width(), made.value(entry).width) << "the row was laid out again at another width";
        }
        EXPECT_GT(inSight, 1);
    }
    for (const Made &m : made)
        EXPECT_TRUE(m.item) << "a row made with the page was dropped again";
}

// The row's counts are chips: the waiting count in the draft tone and the sent count in the sent
// tone, each read out as a count.
TEST(DraftsPaneViewTest, RowCountsAreChips)
{
    PageFixture f;
    const QList<QQuickItem *> rows = f.named("draftThreadRow");
    ASSERT_EQ(rows.size(), 1);
    struct Case {
        const char *chip;
        const char *tone;
        const char *name;
    };
    const Case cases[] = {
        { "draftCountChip", "draft", "1 draft" },
        { "sentCountChip", "sent", "1 sent" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        QQuickItem *chip = f.textIn(rows.first(), c.chip);
        ASSERT_NE(chip, nullptr);
        EXPECT_TRUE(chip->isVisible());
        EXPECT_EQ(chip->property("tone").toString(), QString::fromLatin1(c.tone));
        EXPECT_DOUBLE_EQ(chip->property("radius").toReal(), chip->height() / 2) << "a capsule";
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(c.name));
    }
}

} // namespace
