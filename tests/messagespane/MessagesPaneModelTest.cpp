/*
 * Drives the pane's model through scripted readers and a virtual clock, from the first load
 * through paging, search, selection, drafts and priorities to its end. The fixture's lambdas
 * answer from its fields and record what was asked, so a test changes a field, calls the pane and
 * compares rows and counts. Queued work runs when the test says so, which lets a newer request
 * slip in between a read and its result. An unchanged fingerprint spares a reload its page read,
 * so tests change it when they want a new page, and a search needs the clock moved on before the
 * drain.
 */
#include "messagespane/MessagesPaneModel.h"
#include "core/RelativeTimeTicker.h"

#include "conversations/ConversationSearchPolicy.h"
#include "messagespane/ConversationRowText.h"
#include "support/VirtualScheduler.h"
#include "viewstate/MessagesViewState.h"
#include "viewstate/ViewStateFixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

using testing::ManualRunner;

// Dated back from the scripted start; a negative minutesAgo gives a date after it, which puts the
// thread ahead of those made with zero.
RecentComposeThread thread(const QString &id, int minutesAgo, Platform platform = Platform::IMessage)
{
    RecentComposeThread t = testing::conversation(id, std::nullopt, platform).recent;
    t.lastMessageDate = testing::startTime().addSecs(-60 * minutesAgo);
    return t;
}

// Each thread is one minute older than the one before: "a", 3, 0 gives a0, a1 and a2 at 0, 1 and 2
// minutes ago. The list is thus already newest first, the order in which the tests expect it back.
QList<RecentComposeThread> threads(const QString &prefix, int count, int firstMinutesAgo)
{
    QList<RecentComposeThread> list;
    for (int i = 0; i < count; ++i)
        list.append(thread(prefix + QString::number(i), firstMinutesAgo + i));
    return list;
}

QStringList paneIds(const QList<MessageConversation> &rows)
{
    QStringList list;
    for (const MessageConversation &row : rows)
        list.append(row.id());
    return list;
}

// A pane over scripted readers: each list read answers from `pages` by cursor (none: the
// first page) and is counted.
class PaneFixture : public ::testing::Test {
protected:
    PaneFixture()
    {
        ConversationDataLoaders loaders;
        loaders.dataFingerprint = [this](bool) { return fingerprint; };
        // Any cursor gets the same older page and the page size is ignored; the cursor itself is
        // recorded, so a test can check where the pane wanted to go on.
        loaders.loadPage = [this](std::optional<QDateTime> before, qsizetype, bool includeWhatsApp) {
            pageReads.push_back({ before, includeWhatsApp });
            return before ? olderPage : firstPage;
        };
        state = std::make_unique<MessagesViewState>(
            scheduler, loaders, dir.filePath(QStringLiteral("read.json")), viewStateRunner.runner());
        MessagesPaneModel::Options options;
        options.viewState = state.get();
        options.scheduler = &scheduler;
        options.loaders = loaders;
        options.runner = runner.runner();
        options.ticker = &ticker;
        options.whatsappEnabled = [this] { return whatsapp; };
        options.drafts = [this] { return drafts; };
        // The search text is not handed to this reader, so each search gets the same list, and the
        // counter shows how many were really run.
        options.searchAllTime = [this](bool, int) {
            ++searches;
            return allTime;
        };
        // Levels are passed on as the test set them, also those that are none, such as 7 or 9, so
        // that the pane has to sort them out.
        options.priorityFor = [this](const RecentComposeThread &t) -> std::optional<ThreadPriorityEntry> {
            if (!priorities.contains(t.id))
                return std::nullopt;
            ThreadPriorityEntry entry;
            entry.level = priorities.value(t.id);
            if (reasons.contains(t.id))
                entry.reason = reasons.value(t.id);
            return entry;
        };
        // Stores the choice and then tells the pane itself, so a test that uses the row menu need
        // not do so. The pane pointer is read when this runs, and may therefore be captured before
        // the pane is made.
        options.setPriority = [this](const RecentComposeThread &t, std::optional<int> level) {
            if (level)
                priorities[t.id] = *level;
            else
                priorities.remove(t.id);
            pane->prioritiesChanged();
        };
        // One entry for each detail made, so an id that appears once was opened once, and the last
        // entry is the conversation opened last.
        options.detailFactory = [this](const MessageConversation &c) {
            details.append(c.id());
            return std::make_unique<RecordingDetail>(this, c.id());
        };
        pane = std::make_unique<MessagesPaneModel>(std::move(options));
    }

    // Writes what happens to it into the fixture, so the record can still be read after the pane
    // has let the detail go. An update is noted under the id it brings, the leaving under the id
    // the detail was made for.
    struct RecordingDetail final : ConversationDetailHandle {
        RecordingDetail(PaneFixture *f, QString id)
            : fixture(f)
            , id(std::move(id))
        {
        }
        QObject *object() override { return &obj; }
        void updateConversation(const MessageConversation &c) override { fixture->updates.append(c.id()); }
        void leave() override { fixture->left.append(id); }
        PaneFixture *fixture;
        QString id;
        QObject obj;
    };

    struct Read {
        // Empty for a read of the first page, otherwise the date the older page is to follow.
        std::optional<QDateTime> before;
        bool includeWhatsApp;
    };

    QTemporaryDir dir;
    VirtualScheduler scheduler { testing::startTime() };
    // Runs on the virtual scheduler, so moving that clock on also brings the beats; the scheduler
    // has to be declared before it.
    RelativeTimeTicker ticker { scheduler };
    ManualRunner runner;
    ManualRunner viewStateRunner;
    // The tests that plant a cache give it this same value, so that a reload takes the cache as
    // current.
    QString fingerprint = QStringLiteral("f1");
    ConversationPage firstPage;
    ConversationPage olderPage;
    QList<RecentComposeThread> allTime;
    QList<Draft> drafts;
    QHash<QString, int> priorities;
    QHash<QString, QString> reasons;
    bool whatsapp = false;
    int searches = 0;
    std::vector<Read> pageReads;
    QStringList details;
    QStringList updates;
    QStringList left;
    std::unique_ptr<MessagesViewState> state;
    // Declared last and so destroyed first: its options point to the state, the scheduler and the
    // ticker, and its callbacks write into the lists above.
    std::unique_ptr<MessagesPaneModel> pane;
};

TEST_F(PaneFixture, FirstLoadInstallsNothingUntilThePageArrivesThenSelectsTheFirstRow)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), true };
    pane->reloadConversations();
    // The read is still waiting in the runner here; nothing has been read, so there is nothing to
    // show.
    EXPECT_FALSE(pane->conversationsEverLoaded());
    EXPECT_TRUE(pane->displayedConversations().isEmpty());
    runner.drain();
    EXPECT_TRUE(pane->conversationsEverLoaded());
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a0", "a1", "a2" }));
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("a0"));
    EXPECT_EQ(pane->listModel().rowCountValue(), 3);
    // The list is kept together with the fingerprint it was read under, and a later reload
    // compares that to decide whether a page has to be read.
    ASSERT_TRUE(state->recentThreadsCache());
    EXPECT_EQ(state->recentThreadsCache()->fingerprint, QStringLiteral("f1"));
}

TEST_F(PaneFixture, AStaleReloadIsDroppedAndLeavesTheCacheAlone)
{
    firstPage = { threads(QStringLiteral("old"), 2, 0), false };
    pane->reloadConversations();
    // The older reload's read runs after the newer one has started.
    firstPage = { threads(QStringLiteral("old"), 2, 0), false };
    pane->reloadConversations();
    // Each reload has queued a job of its own, and this runs the older one. The empty cache below
    // shows that its result was thrown away before it could be stored.
    runner.runOne(); // the first reload's result: dropped
    EXPECT_FALSE(state->recentThreadsCache());
    EXPECT_FALSE(pane->conversationsEverLoaded());
    // The reader is asked when the job runs, not when the reload was requested, so the second job
    // finds this page.
    firstPage = { threads(QStringLiteral("new"), 1, 0), false };
    runner.runOne();
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "new0" }));
}

TEST_F(PaneFixture, UnchangedFingerprintShowsTheCacheAtOnceAndReadsNoPage)
{
    // Planted in the state as if an earlier load had left it. Both the fingerprint and the
    // WhatsApp setting fit the fixture's, which is what makes it usable.
    state->setRecentThreadsCache(RecentThreadsCache { threads(QStringLiteral("c"), 2, 0), "f1", false, {} });
    pane->reloadConversations();
    // Checked before the drain: the cached rows do not wait for the fingerprint to be read.
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "c0", "c1" }));
    runner.drain();
    EXPECT_TRUE(pageReads.empty());

    fingerprint = QStringLiteral("f2");
    firstPage = { { thread(QStringLiteral("fresh"), -1) }, false };
    pane->reloadConversations();
    runner.drain();
    EXPECT_EQ(pageReads.size(), 1u);
    // The page holds one thread, dated a minute after the start, and it goes on top. The cached
    // rows stay below it, as the page is merged into the cached list and does not replace it.
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "fresh", "c0", "c1" }));
}

TEST_F(PaneFixture, ACacheOfTheOtherWhatsAppSettingIsNotShown)
{
    // Stored as read with WhatsApp while the fixture has it off. The fingerprint fits, so the
    // setting alone has to keep this list from being shown.
    state->setRecentThreadsCache(RecentThreadsCache { threads(QStringLiteral("c"), 2, 0), "f1", true, {} });
    pane->reloadConversations();
    EXPECT_TRUE(pane->displayedConversations().isEmpty());
    runner.drain();
    ASSERT_EQ(pageReads.size(), 1u); // no fingerprint short-cut
    // The page is read with the setting the pane has now, not with that of the cache.
    EXPECT_FALSE(pageReads[0].includeWhatsApp);
}

TEST_F(PaneFixture, ThreeScreensBeforeTheEndLoadsOnePageFromTheOldestCursor)
{
    // Sixty rows, indexes 0 to 59, with more to come. The last of them is 59 minutes old and gives
    // the cursor checked below.
    firstPage = { threads(QStringLiteral("a"), 60, 0), true };
    pane->reloadConversations();
    runner.drain();
    olderPage = { threads(QStringLiteral("b"), 5, 100), false };

    pane->visibleRangeChanged(0, 11); // a screen of twelve rows, far from the end
    pane->visibleRangeChanged(12, 23); // 36 rows below: just over three screens
    EXPECT_EQ(pageReads.size(), 1u);
    // Row 24 has 35 rows below it, one fewer than three screens of twelve, and that starts the
    // load.
    pane->visibleRangeChanged(13, 24);
    pane->visibleRangeChanged(14, 25); // a page is already loading
    EXPECT_TRUE(pane->pageLoading());
    runner.drain();
    ASSERT_EQ(pageReads.size(), 2u);
    // The older page is asked for from the date of the oldest row loaded, a59.
    EXPECT_EQ(pageReads[1].before, testing::startTime().addSecs(-60 * 59));
    EXPECT_EQ(pane->displayedConversations().size(), 65);
    EXPECT_FALSE(pane->hasMorePages());
    // The last row is in view, but the older page said that nothing follows it, so no third read
    // is made.
    pane->visibleRangeChanged(53, 64);
    runner.drain();
    EXPECT_EQ(pageReads.size(), 2u);
}

// A page is merged on the worker against the list of when it started; a list installed
// before its result arrives makes that merge stale, and the page joins the newer list.
TEST_F(PaneFixture, APageMergedAgainstAnOlderListIsMergedAnewOntoTheNewerOne)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), true };
    pane->reloadConversations();
    runner.drain();
    olderPage = { threads(QStringLiteral("b"), 2, 100), false };
    pane->loadNextConversationPage();
    ASSERT_EQ(runner.jobs.size(), 1u);
    // Taken out and run by hand, because a drain would also deliver the result and leave no room
    // for a newer list in between.
    std::function<void()> pageJob = std::move(runner.jobs.front());
    runner.jobs.pop_front();
    pageJob(); // read and merged; its result waits in the event loop

    // Replaces the list the page was merged against. Had the finished merge been installed as it
    // was, a0 to a2 would come back and c0 and c1 would be lost.
    state->setRecentThreadsCache(RecentThreadsCache { threads(QStringLiteral("c"), 2, 0), "f1", false, {} });
    pane->reapplyConsolidation();
    // Delivers the waiting result; the runner itself is not drained again.
    QCoreApplication::processEvents();
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "c0", "c1", "b0", "b1" }));
    ASSERT_TRUE(state->recentThreadsCache());
    // The merged list of 2 + 2 threads goes into the cache as well, so cache and display agree.
    EXPECT_EQ(state->recentThreadsCache()->threads.size(), 4);
    EXPECT_FALSE(pane->pageLoading());
}

TEST_F(PaneFixture, NoPageLoadsWhileSearching)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), true };
    pane->reloadConversations();
    runner.drain();
    // All three rows match this text, so the list is as short as before and its end is in view.
    // Without a search that would load a page, as more are said to follow.
    pane->setSearch(QStringLiteral("a"));
    pane->visibleRangeChanged(0, 2);
    runner.drain();
    EXPECT_EQ(pageReads.size(), 1u);
}

TEST_F(PaneFixture, APageReadBeforeWhatsAppWasSwitchedIsDropped)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), true };
    pane->reloadConversations();
    runner.drain();
    olderPage = { threads(QStringLiteral("old"), 2, 100), true };
    // Queued under the old setting; the switch below happens before the job has run.
    pane->loadNextConversationPage();

    whatsapp = true;
    firstPage = { { thread(QStringLiteral("wa"), 0, Platform::WhatsApp) }, false };
    pane->whatsappSettingChanged();
    runner.drain();
    // A changed setting starts the list over: neither the old page nor the rows a0 to a2 are
    // merged in.
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "wa" }));
    ASSERT_TRUE(state->recentThreadsCache());
    EXPECT_TRUE(state->recentThreadsCache()->includedWhatsApp);
    EXPECT_EQ(state->recentThreadsCache()->threads.size(), 1);
    // The flag has to be cleared for a dropped page too, since no further page loads while it is
    // set.
    EXPECT_FALSE(pane->pageLoading());
}

TEST_F(PaneFixture, SearchWaitsForAPauseAndDropsAResultForAnOlderText)
{
    firstPage = { threads(QStringLiteral("a"), 2, 0), false };
    pane->reloadConversations();
    runner.drain();
    allTime = { thread(QStringLiteral("abc-old"), 500) };

    pane->setSearch(QStringLiteral("ab"));
    scheduler.advance(100);
    pane->setSearch(QStringLiteral("abc"));
    // Only 249 ms have passed since the text last changed, though 349 since the first keystroke:
    // each change starts the wait anew.
    scheduler.advance(249);
    runner.drain();
    EXPECT_EQ(searches, 0);
    // The 250th millisecond ends the wait, and the two texts together cost a single search.
    scheduler.advance(1);
    runner.drain();
    EXPECT_EQ(searches, 1);
    // Neither a0 nor a1 matches, so the one row comes from the search beyond the loaded list.
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "abc-old" }));

    // A result that comes back after the text moved on is not used.
    pane->setSearch(QStringLiteral("abcd"));
    // Lets the wait of this text end, so its search is already queued when the text changes on the
    // next line.
    scheduler.advance(250);
    pane->setSearch(QStringLiteral("q"));
    runner.drain();
    EXPECT_TRUE(pane->databaseSearchResults().isEmpty());
    EXPECT_EQ(pane->emptyTitle(), QStringLiteral("No matching conversations"));
    // With no row left there is nothing to select, and the earlier selection must not linger.
    EXPECT_TRUE(state->selectedConversationIDText().isEmpty());
}

// Nothing is read for a pane nobody sees: a reload asked for while the view is away, and a
// search whose wait ends then, are made once when it comes back, and not before.
TEST_F(PaneFixture, AReloadAndASearchAskedForWhileTheViewIsAwayWaitForItsReturn)
{
    firstPage = { threads(QStringLiteral("a"), 2, 0), false };
    pane->reloadConversations();
    runner.drain();
    pane->setViewShown(true);
    runner.drain();
    allTime = { thread(QStringLiteral("abc-old"), 500) };
    // Taken after the setup, so the counts below are of the reads this test brings about.
    const size_t readsBefore = pageReads.size();

    pane->setSearch(QStringLiteral("abc"));
    // The pane goes out of sight while the wait of the search is still running.
    pane->setViewShown(false);
    // With the old fingerprint a reload would read no page, and the counts could not tell a reload
    // that waits from one that was made.
    fingerprint = QStringLiteral("f2");
    pane->requestReload();
    pane->requestReload();
    scheduler.advance(MessagesPaneModel::kSearchDebounceMs);
    runner.drain();
    EXPECT_EQ(searches, 0) << "away: the search waits";
    EXPECT_EQ(pageReads.size(), readsBefore) << "away: the reload waits";

    pane->setViewShown(true);
    // The clock is moved on by a full wait once more, so the search is due by the drain even if
    // its wait starts over when the view returns.
    scheduler.advance(MessagesPaneModel::kSearchDebounceMs);
    runner.drain();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(pageReads.size(), readsBefore + 1) << "one reload for the two asked";
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "abc-old" }));

    // Shown, a reload is made at once.
    pane->setSearch(QString());
    // Changed once more, for a reload under a known fingerprint would not add to the count.
    fingerprint = QStringLiteral("f3");
    pane->requestReload();
    runner.drain();
    EXPECT_EQ(pageReads.size(), readsBefore + 2);
}

TEST_F(PaneFixture, PriorityFirstPutsFlaggedRowsOnTopUnderTheirSection)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), false };
    priorities = { { "a2", 1 }, { "a1", 7 } }; // 7 is not a level
    pane->reloadConversations();
    runner.drain();
    // The oldest of the three stands first, so the level goes before the date.
    EXPECT_EQ(paneIds(pane->displayedConversations()).first(), QStringLiteral("a2"));
    const QList<QVariantMap> &rows = pane->listModel().rows();
    EXPECT_EQ(rows[0].value("section").toString(), QStringLiteral("PRIORITY"));
    EXPECT_EQ(rows[0].value("priorityLevel").toInt(), 1);
    // The spoken name is made of the title, the word for the level and the age; level 1 is read as
    // urgent.
    EXPECT_EQ(rows[0].value("accessibleName").toString(), QStringLiteral("a2, Urgent priority, 2 min. ago"));
    // Looked up by id, as the place of this row is not what the check is about.
    const auto a1
        = std::find_if(rows.begin(), rows.end(), [](const QVariantMap &r) { return r["id"] == "a1"; });
    // A number that is no level arrives at the row as 0, the same as no priority.
    EXPECT_EQ(a1->value("priorityLevel").toInt(), 0);

    state->setSortOrder(MessagesSortOrder::Recent);
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a0", "a1", "a2" }));
    // In recent order the flag lifts nothing: a2 is last again and its section is the same as that
    // of unflagged rows.
    EXPECT_EQ(pane->listModel().rows()[2].value("section").toString(), QStringLiteral("ACTIVE"));
}

// A conversation opened for someone without one stays displayed, selected and open in either
// order, but only recent order gives it a row (at the top); priority-first order draws its
// sections from the searched rows alone, with or without prioritised rows.
TEST_F(PaneFixture, APendingConversationHasARowOnlyInRecentOrder)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), false };
    pane->reloadConversations();
    runner.drain();
    // It is given neither a date nor messages, so its place in the list cannot come from its age.
    RecentComposeThread pending;
    pending.id = QStringLiteral("new-1");
    pending.handle = QStringLiteral("+15550001111");
    pending.title = QStringLiteral("Someone new");
    // Handed over before it is selected, as no loaded conversation has this id.
    pane->setPendingNewThread(pending);
    pane->selectConversation(pending.id);
    // Reads the rows of the list model, that is, what is drawn. The displayed conversations are
    // checked apart from it, because the two differ in priority-first order.
    const auto sections = [&] {
        QStringList out;
        for (const QVariantMap &r : pane->listModel().rows())
            out.append(r.value("id").toString() + ":" + r.value("section").toString());
        return out;
    };

    const struct {
        const char *what;
        MessagesSortOrder order;
        QHash<QString, int> priorities;
        QStringList sections;
    } cases[] = {
        { "priority-first, nothing prioritised", MessagesSortOrder::PriorityFirst, {},
            { "a0:ACTIVE", "a1:ACTIVE", "a2:ACTIVE" } },
        { "priority-first with a prioritised row", MessagesSortOrder::PriorityFirst, { { "a2", 1 } },
            { "a2:PRIORITY", "a0:RECENT", "a1:RECENT" } },
        { "recent, nothing prioritised", MessagesSortOrder::Recent, {},
            { "new-1:ACTIVE", "a0:ACTIVE", "a1:ACTIVE", "a2:ACTIVE" } },
        { "recent with a prioritised row", MessagesSortOrder::Recent, { { "a2", 1 } },
            { "new-1:ACTIVE", "a0:ACTIVE", "a1:ACTIVE", "a2:ACTIVE" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        state->setSortOrder(c.order);
        priorities = c.priorities;
        // Makes the pane read the levels again, which the change to the map alone would not do.
        pane->prioritiesChanged();
        EXPECT_EQ(sections(), c.sections);
        // It heads the displayed conversations in all four cases, also in the two where it has no
        // row.
        EXPECT_EQ(paneIds(pane->displayedConversations()).first(), QStringLiteral("new-1"));
        EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("new-1")) << "it stays selected";
        EXPECT_EQ(pane->selectedTitle(), QStringLiteral("Someone new"));
        EXPECT_EQ(details.last(), QStringLiteral("new-1")) << "and open";
        EXPECT_TRUE(pane->anyDisplayed());
    }

    // Without a row it is still reached by the keys: up from the first row, down back to it.
    state->setSortOrder(MessagesSortOrder::PriorityFirst);
    priorities.clear();
    pane->prioritiesChanged();
    // The step goes by the displayed conversations, where new-1 stands just before a0, and not by
    // the rows drawn.
    pane->stepSelection(1);
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("a0"));
    pane->stepSelection(-1);
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("new-1"));

    // Once the person's conversation is read, it takes the selection and its row.
    RecentComposeThread read = thread(QStringLiteral("imessage-7"), 0);
    // The shared handle is what shows the thread that was read to be the pending one; the ids
    // differ.
    read.handle = pending.handle;
    // Thirty seconds after the start, newer than a0, so that it comes first by its date.
    read.lastMessageDate = testing::startTime().addSecs(30);
    firstPage = { QList { read } + threads(QStringLiteral("a"), 3, 0), false };
    fingerprint = QStringLiteral("f2");
    pane->reloadConversations();
    runner.drain();
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("imessage-7"));
    // The pending thread has to be dropped here, or the same person would be listed twice.
    EXPECT_EQ(pane->pendingNewThread(), std::nullopt);
    EXPECT_EQ(details.last(), QStringLiteral("imessage-7"));
    EXPECT_EQ(sections(), (QStringList { "imessage-7:ACTIVE", "a0:ACTIVE", "a1:ACTIVE", "a2:ACTIVE" }));
}

// Only a row the displayed list made up for the pending thread goes undrawn: a thread found
// beyond the pages that a later page brings in while another conversation is open keeps its
// row, though the pending thread still names it.
TEST_F(PaneFixture, APendingThreadReadIntoTheListKeepsItsRow)
{
    firstPage = { threads(QStringLiteral("a"), 2, 0), true };
    pane->reloadConversations();
    runner.drain();
    // Ten hours old, so by its date it belongs below a0 and a1.
    const RecentComposeThread found = thread(QStringLiteral("b9"), 600);
    pane->setPendingNewThread(found);
    pane->selectConversation(QStringLiteral("a1"));
    // The state the test starts from: three conversations are displayed but two rows drawn, since
    // b9 stands at the top without a row of its own.
    ASSERT_EQ(paneIds(pane->displayedConversations()), (QStringList { "b9", "a0", "a1" }));
    ASSERT_EQ(pane->listModel().rowCountValue(), 2);

    olderPage = { { found }, false };
    pane->loadNextConversationPage();
    runner.drain();
    // Now that it is read, b9 moves from the top to the place its date gives it, and it is listed
    // once.
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a0", "a1", "b9" }));
    EXPECT_EQ(pane->listModel().rowCountValue(), 3);
    EXPECT_EQ(pane->listModel().rows().last().value("id").toString(), QStringLiteral("b9"));
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("a1"));
}

// The priority's reason reaches the row for its chip's tooltip; a flag that is no level has none.
TEST_F(PaneFixture, ARowCarriesItsPrioritysReason)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), false };
    // The first reason has spaces around it, which the row must not show. The second belongs to a
    // thread whose level 9 is none.
    reasons
        = { { "a0", QStringLiteral("  Owes a reply about Friday ") }, { "a1", QStringLiteral("ignored") } };
    priorities = { { "a0", 2 }, { "a1", 9 } };
    pane->reloadConversations();
    runner.drain();
    QHash<QString, QString> shown;
    for (const QVariantMap &r : pane->listModel().rows())
        shown.insert(r.value("id").toString(), r.value("priorityReason").toString());
    EXPECT_EQ(shown.value("a0"), QStringLiteral("Owes a reply about Friday"));
    EXPECT_EQ(shown.value("a1"), QString());
    EXPECT_EQ(shown.value("a2"), QString());

    // The level stays 2 and just the reason differs, so the row has to be made anew for the text
    // alone.
    reasons["a0"] = QStringLiteral("Asked twice");
    pane->prioritiesChanged();
    for (const QVariantMap &r : pane->listModel().rows()) {
        if (r.value("id") == "a0") {
            EXPECT_EQ(r.value("priorityReason").toString(), QStringLiteral("Asked twice"));
        }
    }
}

// The relative dates the rows are read with age while the pane stays open, on the
// application's beat; a pane off screen leaves them until it is shown again.
TEST_F(PaneFixture, RowDatesAgeOnTheBeatWhileThePaneIsShown)
{
    firstPage = { threads(QStringLiteral("a"), 2, 0), false };
    pane->reloadConversations();
    runner.drain();
    const auto spoken = [&] {
        QStringList out;
        for (const QVariantMap &r : pane->listModel().rows())
            out.append(r.value("accessibleName").toString());
        return out;
    };
    // Without a priority the spoken name is the title and the age. This is where the ageing below
    // starts from.
    ASSERT_EQ(spoken(), (QStringList { "a0, 0 sec. ago", "a1, 1 min. ago" }));

    pane->setViewShown(true);
    // Nothing is reloaded or drained: five minutes of the clock alone make 0 and 1 minutes into 5
    // and 6.
    scheduler.advance(5 * 60 * 1000);
    EXPECT_EQ(spoken(), (QStringList { "a0, 5 min. ago", "a1, 6 min. ago" }));

    pane->setViewShown(false);
    scheduler.advance(10 * 60 * 1000);
    EXPECT_EQ(spoken(), (QStringList { "a0, 5 min. ago", "a1, 6 min. ago" })) << "off screen: left alone";
    pane->setViewShown(true);
    // Fifteen minutes in all, the ten spent off screen included. Showing the pane is enough; the
    // next beat need not come first.
    EXPECT_EQ(spoken(), (QStringList { "a0, 15 min. ago", "a1, 16 min. ago" })) << "shown again: as of now";
}

// A conversation of drafts alone that is open when its draft goes out hands the selection to
// the person's conversation that the send brought into the list, not to the first row.
TEST_F(PaneFixture, ASentDraftsConversationHandsItsSelectionToThePersonsThread)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), false };
    Draft draft;
    draft.id = QStringLiteral("d1");
    draft.to_handle = QStringLiteral("+15550001111");
    draft.body = QStringLiteral("hello");
    draft.staged_at = testing::startTime().toString(Qt::ISODateWithMs);
    drafts = { draft };
    pane->reloadConversations();
    runner.drain();
    // A conversation made from a draft is known by the start of its id; the whole id is then taken
    // from the row found.
    const auto drafted
        = std::find_if(pane->displayedConversations().begin(), pane->displayedConversations().end(),
            [](const MessageConversation &c) { return c.id().startsWith(QLatin1String("draft-")); });
    ASSERT_NE(drafted, pane->displayedConversations().end());
    const QString draftRow = drafted->id();
    pane->selectConversation(draftRow);
    ASSERT_EQ(state->selectedConversationIDText(), draftRow);

    // Marks the fixture's own draft as sent. The pane gets the drafts through a callback and so
    // meets this value at the next reload.
    drafts[0].sent_at = testing::startTime().addSecs(5).toString(Qt::ISODateWithMs);
    RecentComposeThread person = thread(QStringLiteral("imessage-9"), 0);
    // The same handle as the draft's, which is how the selection can find its way to this thread.
    person.handle = QStringLiteral("+15550001111");
    firstPage = { QList<RecentComposeThread> { person } + threads(QStringLiteral("a"), 3, 1), false };
    fingerprint = QStringLiteral("f2");
    pane->reloadConversations(true);
    runner.drain();
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("imessage-9"));
}

// The draft to a new group is sent while its row is selected: the selection waits on the group's
// row while the group is not listed yet, and then takes the group, although a conversation with
// each of its people is listed all along.
TEST_F(PaneFixture, ASentGroupDraftsSelectionWaitsForTheNewGroupAndNeverGoesToOneOfItsPeople)
{
    RecentComposeThread ann = thread(QStringLiteral("imessage-1"), 3);
    ann.handle = QStringLiteral("+15550001111");
    RecentComposeThread bo = thread(QStringLiteral("imessage-2"), 4);
    bo.handle = QStringLiteral("+15550002222");
    firstPage = { { ann, bo }, false };
    Draft draft;
    draft.id = QStringLiteral("g1");
    // No existing group is given, only the handles and names of the two people; the group comes
    // into being with the sending.
    draft.imessage_group = IMessageGroupDraftTarget { std::nullopt,
        { QStringLiteral("+15550001111"), QStringLiteral("+15550002222") },
        { QStringLiteral("Ann"), QStringLiteral("Bo") } };
    // The draft is addressed to the group's own recipient text, not to the handle of one person.
    draft.to_handle = draft.imessage_group->canonicalRecipient();
    draft.body = QStringLiteral("hello both");
    draft.staged_at = testing::startTime().toString(Qt::ISODateWithMs);
    drafts = { draft };
    pane->reloadConversations();
    runner.drain();
    const auto drafted
        = std::find_if(pane->displayedConversations().begin(), pane->displayedConversations().end(),
            [](const MessageConversation &c) { return c.id().startsWith(QLatin1String("draft-")); });
    ASSERT_NE(drafted, pane->displayedConversations().end());
    const QString draftRow = drafted->id();
    pane->selectConversation(draftRow);

    // Sent; the list read next does not hold the group yet.
    drafts[0].sent_at = testing::startTime().addSecs(5).toString(Qt::ISODateWithMs);
    fingerprint = QStringLiteral("f2");
    // The page is still the one with Ann and Bo. Each of them is a member of the group, and
    // neither may take the selection.
    pane->reloadConversations(true);
    runner.drain();
    // The row of the draft outlives the sending for now, because dropping it would leave the
    // selection without its conversation.
    EXPECT_EQ(state->selectedConversationIDText(), draftRow);
    ASSERT_FALSE(pane->displayedConversations().isEmpty());
    EXPECT_EQ(pane->displayedConversations().first().id(), draftRow) << "the group's row heads the list";

    RecentComposeThread group = thread(QStringLiteral("imessage-9"), 0);
    // The group's handle has nothing in common with the draft's recipient, so the two have to be
    // matched by their people.
    group.handle = QStringLiteral("chat845106272955500022");
    group.isGroup = true;
    // In the reverse order of the draft's, so a comparison that minds the order would miss the
    // group.
    group.participantHandles = { QStringLiteral("+15550002222"), QStringLiteral("+15550001111") };
    firstPage = { { group, ann, bo }, false };
    fingerprint = QStringLiteral("f3");
    pane->reloadConversations(true);
    runner.drain();
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("imessage-9"));
    // The draft's row goes as soon as the group is listed, which leaves three rows and not four.
    EXPECT_EQ(paneIds(pane->displayedConversations()),
        (QStringList {
            QStringLiteral("imessage-9"), QStringLiteral("imessage-1"), QStringLiteral("imessage-2") }));
}

TEST_F(PaneFixture, TheRowMenuSetsAndClearsThePriorityOfItsThread)
{
    firstPage = { threads(QStringLiteral("a"), 3, 0), false };
    pane->reloadConversations();
    runner.drain();
    // Puts the menu into short texts: a divider becomes two dashes, and the checked entry gets a
    // star.
    const auto menu = [&](const char *id) {
        QStringList out;
        for (const QVariant &item : pane->priorityMenu(QString::fromLatin1(id))) {
            const QVariantMap m = item.toMap();
            out.append(m.value("divider").toBool()
                    ? QStringLiteral("--")
                    : m.value("title").toString() + (m.value("checked").toBool() ? "*" : ""));
        }
        return out;
    };
    // With no priority set nothing is checked, and there is no entry for clearing one.
    EXPECT_EQ(menu("a2"), (QStringList { "Urgent", "High", "Elevated" }));
    // The choice goes through the fixture's setPriority, which stores the level and tells the
    // pane.
    pane->choosePriority(QStringLiteral("a2"), 2);
    runner.drain();
    EXPECT_EQ(priorities.value("a2"), 2);
    EXPECT_EQ(paneIds(pane->displayedConversations()).first(), QStringLiteral("a2")) << "it heads the list";
    EXPECT_EQ(menu("a2"), (QStringList { "Urgent", "High*", "Elevated", "--", "Clear Priority" }));

    // Out of range, or a row not listed: nothing changes.
    pane->choosePriority(QStringLiteral("a2"), 4);
    pane->choosePriority(QStringLiteral("nobody"), 1);
    EXPECT_EQ(priorities.value("a2"), 2);
    EXPECT_TRUE(pane->priorityMenu(QStringLiteral("nobody")).isEmpty());

    // Zero stands for clearing: the callback gets no level and takes the entry out, where a stored
    // 0 would still be found by the check below.
    pane->choosePriority(QStringLiteral("a2"), 0);
    runner.drain();
    EXPECT_FALSE(priorities.contains("a2"));
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a0", "a1", "a2" }));
}

TEST_F(PaneFixture, TheDetailIsMadeOncePerConversationAndFollowsItsNewerValues)
{
    firstPage = { threads(QStringLiteral("a"), 2, 0), false };
    pane->reloadConversations();
    runner.drain();
    EXPECT_EQ(details, (QStringList { "a0" }));
    // Installs the same conversations again. The open detail has to be kept and told the new
    // value, as making another would show as a second a0.
    pane->reapplyConsolidation();
    runner.drain();
    EXPECT_EQ(details, (QStringList { "a0" }));
    EXPECT_TRUE(updates.contains("a0"));
    EXPECT_TRUE(left.isEmpty());
    pane->stepSelection(1);
    EXPECT_EQ(details, (QStringList { "a0", "a1" }));
    EXPECT_EQ(left, (QStringList { "a0" })) << "the outgoing detail is told before it goes";
    EXPECT_NE(pane->detail(), nullptr);
    pane->stepSelection(5); // clamped at the end
    // From the last of two rows a step of five stays where it is and does not run past the end or
    // wrap round.
    EXPECT_EQ(state->selectedConversationIDText(), QStringLiteral("a1"));
    pane->setSearch(QStringLiteral("nothing matches this"));
    // A search without a match closes the detail, and the outgoing one is told here just as on a
    // change of row.
    EXPECT_EQ(pane->detail(), nullptr);
    EXPECT_EQ(left, (QStringList { "a0", "a1" }));
}

// Rows and search keys are kept between installs: a changed value must still reach the row
// drawn and the search, while the other rows stay as they were.
TEST_F(PaneFixture, AChangedThreadRedrawsItsRowAndItsSearchKeyWhileOthersStay)
{
    state->setRecentThreadsCache(RecentThreadsCache { threads(QStringLiteral("a"), 3, 0), "f1", false, {} });
    pane->reloadConversations();
    runner.drain();
    // A first search before anything changes, so that the keys it needs exist and the later
    // changes have to get past them.
    pane->setSearch(QStringLiteral("a1"));
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a1" }));
    pane->setSearch(QString());
    // The row next to the one that changes; it is compared whole after each case.
    const QVariantMap untouched = pane->listModel().rows()[2];

    // One field of the thread is changed, and the row's value under the key has to be the expected
    // one.
    struct Case {
        const char *name;
        std::function<void(RecentComposeThread &)> change;
        const char *key;
        QVariant expected;
    };
    const std::vector<Case> cases {
        { "title", [](RecentComposeThread &t) { t.title = QStringLiteral("Zora"); }, "title", "Zora" },
        { "preview", [](RecentComposeThread &t) { t.lastMessagePreview = QStringLiteral("hi"); }, "preview",
            "hi" },
        // A last message of tens of thousands of characters reaches the row's line shortened.
        { "long preview",
            [](RecentComposeThread &t) { t.lastMessagePreview = QString(30000, QLatin1Char('w')); },
            "preview", QString(ConversationRowText::kShownPreviewLength, QLatin1Char('w')) + QChar(0x2026) },
        { "platform", [](RecentComposeThread &t) { t.platform = Platform::WhatsApp; }, "platform",
            "WhatsApp" },
        // The avatar asks for the photo of the handle; a group shows none.
        { "handle", [](RecentComposeThread &t) { t.handle = QStringLiteral("+15550142"); }, "handle",
            "+15550142" },
        { "group", [](RecentComposeThread &t) { t.isGroup = true; }, "isGroup", true },
        // Without a preview the row shows the subtitle.
        { "subtitle", [](RecentComposeThread &t) { t.subtitle = QStringLiteral("Work"); }, "preview",
            "Work" },
        { "service", [](RecentComposeThread &t) { t.serviceName = QStringLiteral("SMS"); }, "serviceName",
            "SMS" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh threads, so the change of the case before is undone and a
        // single field is different.
        QList<RecentComposeThread> list = threads(QStringLiteral("a"), 3, 0);
        c.change(list[1]);
        // The fingerprint stays f1 throughout, so the pane has to notice the change from the
        // threads themselves.
        state->setRecentThreadsCache(RecentThreadsCache { list, "f1", false, {} });
        pane->reapplyConsolidation();
        runner.drain();
        EXPECT_EQ(pane->listModel().rows()[1].value(c.key), c.expected);
        EXPECT_EQ(pane->listModel().rows()[2], untouched);
    }

    QList<RecentComposeThread> renamed = threads(QStringLiteral("a"), 3, 0);
    renamed[1].title = QStringLiteral("Zora");
    state->setRecentThreadsCache(RecentThreadsCache { renamed, "f1", false, {} });
    pane->reapplyConsolidation();
    runner.drain();
    pane->setSearch(QStringLiteral("zora"));
    // The id is still a1, but the search has to find the thread by its new title.
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a1" }));
    renamed[1].title = QStringLiteral("Yuri");
    state->setRecentThreadsCache(RecentThreadsCache { renamed, "f1", false, {} });
    pane->reapplyConsolidation();
    runner.drain();
    // The text is still "zora" here. The rename has to take the row out of the results without a
    // new keystroke.
    EXPECT_TRUE(pane->displayedConversations().isEmpty());
    pane->setSearch(QStringLiteral("yuri"));
    EXPECT_EQ(paneIds(pane->displayedConversations()), (QStringList { "a1" }));
}

// After the first load nothing is reloaded or drained, so a new date can come only from the clock.
TEST_F(PaneFixture, TheRowsDatesFollowTheDayWhenItTurnsWithNothingElseChanged)
{
    state->setRecentThreadsCache(RecentThreadsCache { threads(QStringLiteral("a"), 2, 0), "f1", false, {} });
    pane->reloadConversations();
    runner.drain();
    // Kept for comparison, so the test does not depend on how the time of day is written.
    const QString today = pane->listModel().rows()[0].value(QStringLiteral("rowDate")).toString();
    EXPECT_NE(today, QStringLiteral("Yesterday")) << "a message of a minute ago shows its time";
    scheduler.advance(11 * 3600 * 1000); // 23:00 the same day: nothing to draw again
    EXPECT_EQ(pane->listModel().rows()[0].value(QStringLiteral("rowDate")).toString(), today);
    scheduler.advance(3600 * 1000 + 1000); // just past midnight
    EXPECT_EQ(
        pane->listModel().rows()[0].value(QStringLiteral("rowDate")).toString(), QStringLiteral("Yesterday"));
    scheduler.advance(24 * 3600 * 1000); // and the next midnight: the weekday of that Sunday
    EXPECT_EQ(
        pane->listModel().rows()[0].value(QStringLiteral("rowDate")).toString(), QStringLiteral("Sunday"));
}

// Keystrokes that narrow the search, widen it or clear it, and lists installed between them,
// always show the rows a fresh search of the installed list shows, in its order.
TEST_F(PaneFixture, EveryKeystrokeShowsWhatAFreshSearchOfTheListShows)
{
    // Names that hold the letters at the start, inside or not at all, for searches that keep some
    // rows and drop others.
    const QStringList titles { "Anna", "Annie", "Bob", "Dan", "Joann", "Ann Lee", "Hanna", "Zed" };
    QList<RecentComposeThread> list;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        list.append(thread(QStringLiteral("r%1").arg(i), int(i)));
        list.last().title = titles[i];
    }
    // Puts the list as it is now into the cache and has the pane install it. The lambda refers to
    // the list itself, so later changes are picked up.
    const auto installList = [this, &list] {
        state->setRecentThreadsCache(RecentThreadsCache { list, "f1", false, {} });
        pane->reapplyConsolidation();
        runner.drain();
    };
    installList();
    // The change, if there is one, comes before the text is set. The steps build on one another:
    // each meets the list and the results left by those before it.
    struct Step {
        const char *what;
        QString text;
        std::function<void()> change;
    };
    const std::vector<Step> steps {
        { "first letter", "a", {} },
        { "narrowed", "an", {} },
        { "narrowed again", "ann", {} },
        { "narrowed to one word", "anni", {} },
        { "widened", "ann", {} },
        { "a second token", "ann l", {} },
        { "the second token dropped", "ann", {} },
        { "a row renamed into the results", "ann",
            [&] {
                // This was Bob, which did not match. The text stays "ann", so the row has to enter
                // the results through the installed list.
                list[2].title = QStringLiteral("Annika");
                installList();
            } },
        { "narrowed over the renamed row", "anni", {} },
        { "a kept row renamed out of them", "anni",
            [&] {
                // Annie was among the results for this text. Results kept from the step before
                // would still show her.
                list[1].title = QStringLiteral("Zoe");
                installList();
            } },
        { "narrowed after the rename", "annik", {} },
        { "a row added and one gone", "ann",
            [&] {
                // Anna goes and a thread 30 minutes old is added at the end, so the list stays
                // newest first while the indexes of the others shift by one.
                list.removeAt(0);
                list.append(thread(QStringLiteral("r9"), 30));
                list.last().title = QStringLiteral("Annabel");
                installList();
            } },
        { "narrowed over the new list", "anna", {} },
        { "cleared", "", {} },
        { "the same text as before the clearing", "anna", {} },
        { "nothing matches", "annaq", {} },
        { "widened from nothing", "a", {} },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change)
            step.change();
        pane->setSearch(step.text);
        // Worked out anew from the installed list at each step, so it owes nothing to earlier
        // results. The clock stands still throughout, so no search of the database adds rows.
        const QStringList expected
            = paneIds(ConversationSearchPolicy::filtered(pane->installed(), step.text));
        EXPECT_EQ(paneIds(pane->displayedConversations()), expected);
        QStringList modelIDs;
        for (const QVariantMap &row : pane->listModel().rows())
            modelIDs.append(row.value(QStringLiteral("id")).toString());
        // The drawn rows are compared as well, since the displayed list could be right while the
        // model still held older rows.
        EXPECT_EQ(modelIDs, expected);
    }
}

TEST_F(PaneFixture, ResultsComingBackAfterThePaneIsGoneAreDropped)
{
    firstPage = { threads(QStringLiteral("a"), 2, 0), false };
    pane->reloadConversations();
    // The read is still queued when the pane goes. The job must then run without touching it; the
    // fixture's readers are still there.
    pane.reset();
    runner.drain();
    // The state outlives the pane and could have taken the list, so an empty cache shows that the
    // result was dropped.
    EXPECT_FALSE(state->recentThreadsCache());
}

} // namespace
} // namespace zarvo
