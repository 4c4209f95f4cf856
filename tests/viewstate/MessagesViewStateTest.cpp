/*
 * Checks the state behind the messages view: one-shot requests, a transcript cache with its
 * background preloads, read marks, the remembered selection and the warm-up of the thread list.
 * Apart from the last test, time moves by hand and background jobs wait in a queue, so a test can
 * stop between asking for a load, running it and receiving its result. A preload starts from the
 * event loop, puts one job per batch in the queue and goes on to the next conversation when the
 * result is back. Marks and selection go to files under a temporary home, so a second state built
 * in the same test stands for the next launch.
 */
#include "viewstate/MessagesViewState.h"
#include "ViewStateFixtures.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace zarvo {
namespace {

using testing::conversation;
using testing::FakeTranscripts;
using testing::ManualRunner;
using testing::messages;
using testing::startTime;

// States are locals of the test bodies, so they are destroyed before the clock, runner and home
// declared here. Jobs still queued in the runner can therefore outlive a state, which some tests
// bring about on purpose with reset().
class MessagesViewStateTest : public ::testing::Test {
protected:
    // Builds a new state over the same clock, runner and ledger path. Nothing is shared between
    // two states in memory except what the loaders hold, so whatever a second one knows about
    // marks or selection it has read from disk.
    std::unique_ptr<MessagesViewState> makeState(ConversationDataLoaders loaders)
    {
        return std::make_unique<MessagesViewState>(clock, std::move(loaders), ledgerPath(), runner.runner());
    }
    std::unique_ptr<MessagesViewState> makeState()
    {
        return makeState(testing::transcriptLoaders(transcripts));
    }

    QString ledgerPath() const { return home.file(QStringLiteral(".orrin-mcp/messages-read-state.json")); }

    TempHome home;
    VirtualClock clock { startTime() };
    ManualRunner runner;
    // Shared with the loaders, so answers added after a state is built still take effect, as the
    // failed-load test needs for its second attempt. An ID without an answer makes the load fail,
    // which differs from an answer with no messages.
    std::shared_ptr<FakeTranscripts> transcripts = std::make_shared<FakeTranscripts>();
};

TEST_F(MessagesViewStateTest, StartsFromItsInitialValuesAndViewsSetPropertiesByRawText)
{
    auto state = makeState();
    EXPECT_EQ(state->lookback(), MessageLookback::SevenDays);
    EXPECT_EQ(state->workPersonalFilter(), WorkPersonalFilter::All);
    EXPECT_EQ(state->sortOrder(), MessagesSortOrder::PriorityFirst);
    EXPECT_FALSE(state->selectedConversationID());
    EXPECT_FALSE(state->pendingConversationHandles());
    EXPECT_FALSE(state->pendingCompose());
    EXPECT_FALSE(state->pendingComposeNew());
    EXPECT_TRUE(state->messageCache().empty());
    EXPECT_TRUE(state->inFlightPreloads().isEmpty());
    EXPECT_TRUE(state->readLedger().seen().empty());
    EXPECT_FALSE(state->recentThreadsCache());
    EXPECT_EQ(state->readLedgerFile(), ledgerPath());

    struct Case {
        const char *property;
        QVariant initial;
        QVariant next;
        const char *rejected; // a value that must change nothing, or null
    };
    for (const Case &c : {
             // The rejected text differs from the accepted one in its first letter alone, so
             // matching has to be case-sensitive.
             Case { "lookback", "sevenDays", "ninetyDays", "NinetyDays" },
             Case { "workPersonalFilter", "all", "personal", "Personal" },
             Case { "sortOrder", "priorityFirst", "recent", "oldest" },
             Case { "selectedConversationID", "", "imessage-7", nullptr },
             Case { "pendingComposeNew", false, true, nullptr },
         }) {
        // indexOfProperty gives -1 for an unknown name; stopping here keeps the spy from being
        // built on an invalid notify signal.
        const int index = state->metaObject()->indexOfProperty(c.property);
        ASSERT_GE(index, 0) << c.property;
        QSignalSpy changed(state.get(), state->metaObject()->property(index).notifySignal());
        // With no conversation selected the property reads as an empty string, although the C++
        // getter gives an empty optional.
        EXPECT_EQ(state->property(c.property), c.initial) << c.property;
        EXPECT_TRUE(state->setProperty(c.property, c.next)) << c.property;
        EXPECT_EQ(state->property(c.property), c.next) << c.property;
        // Writing the value already held succeeds but must not signal again; the count below
        // depends on it.
        EXPECT_TRUE(state->setProperty(c.property, c.next));
        if (c.rejected)
            state->setProperty(c.property, QString::fromUtf8(c.rejected));
        EXPECT_EQ(state->property(c.property), c.next) << c.property;
        // Up to three writes were made: the new value, the same value again and, where there is
        // one, the rejected text. The first alone changes anything, hence one signal.
        EXPECT_EQ(changed.count(), 1) << c.property;
    }
    EXPECT_EQ(state->lookback(), MessageLookback::NinetyDays);
    EXPECT_EQ(state->selectedConversationID(), QStringLiteral("imessage-7"));
    // A null string from a view clears the selection instead of selecting a conversation with an
    // empty ID.
    state->setProperty("selectedConversationID", QString());
    EXPECT_FALSE(state->selectedConversationID());
}

TEST_F(MessagesViewStateTest, OneShotRequestsAreTakenOnceAndBlankComposeHandlesAreDropped)
{
    auto state = makeState();
    QSignalSpy composeChanged(state.get(), &MessagesViewState::pendingComposeChanged);

    const PendingComposeRequest request { "+15551234567", QStringLiteral("Ana"), startTime().addDays(1) };
    state->setPendingCompose(request);
    // Views see the request as a map keyed by field name, and as a null value once it has been
    // taken.
    const QVariantMap seen = state->property("pendingCompose").toMap();
    EXPECT_EQ(seen.value("recipientHandle"), QStringLiteral("+15551234567"));
    EXPECT_EQ(seen.value("recipientName"), QStringLiteral("Ana"));
    EXPECT_EQ(seen.value("scheduledAt").toDateTime(), startTime().addDays(1));
    EXPECT_EQ(state->takePendingCompose(), request);
    EXPECT_FALSE(state->pendingCompose());
    EXPECT_TRUE(state->property("pendingCompose").isNull());
    EXPECT_FALSE(state->takePendingCompose());
    // One signal for the set and one for the successful take. The second take found nothing and
    // stays silent.
    EXPECT_EQ(composeChanged.count(), 2);

    // Set from a view: a handle alone; then a blank handle, taken and dropped.
    state->setProperty("pendingCompose", QVariantMap { { "recipientHandle", "ana@example.com" } });
    // Keys left out of the map become empty optionals, not empty strings or invalid dates.
    EXPECT_EQ(
        state->pendingCompose(), (PendingComposeRequest { "ana@example.com", std::nullopt, std::nullopt }));
    state->setProperty("pendingCompose", QVariant());
    EXPECT_FALSE(state->pendingCompose());
    state->setPendingCompose(PendingComposeRequest { " \t\n", QStringLiteral("Nobody"), std::nullopt });
    EXPECT_FALSE(state->takePendingCompose());
    EXPECT_FALSE(state->pendingCompose());

    state->setProperty("pendingConversationHandles", QStringList { "+15550001111", "ana@example.com" });
    EXPECT_EQ(state->takePendingConversationHandles(), (QStringList { "+15550001111", "ana@example.com" }));
    EXPECT_TRUE(state->property("pendingConversationHandles").isNull());
    EXPECT_FALSE(state->takePendingConversationHandles());

    // This request is a plain flag, so taking it returns the old value and resets it to false; a
    // second take therefore gives false.
    state->setPendingComposeNew(true);
    EXPECT_TRUE(state->takePendingComposeNew());
    EXPECT_FALSE(state->pendingComposeNew());
    EXPECT_FALSE(state->takePendingComposeNew());
}

// Age counts from the store and the limit is inclusive: 599 s and 600 s are usable, 601 s is not.
// Reads in between must not move cachedAt, or a transcript on screen would never grow old.
TEST_F(MessagesViewStateTest, CachedTranscriptIsUsableForTenMinutesWhateverItWasReadSince)
{
    auto state = makeState();
    state->storeMessages(messages(3), conversation("imessage-1"), true);
    // A copy, so the comparison after the later reads is against the values as first stored.
    const ThreadMessageCacheEntry stored = *state->cachedMessages("imessage-1");
    EXPECT_EQ(stored.messages, messages(3));
    EXPECT_EQ(stored.lastMessageDate, startTime());
    EXPECT_TRUE(stored.hasLoadedAllAvailableHistory);
    EXPECT_EQ(stored.cachedAt, startTime());

    clock.advance(599'000);
    ASSERT_TRUE(state->cachedMessages("imessage-1"));
    clock.advance(1'000);
    ASSERT_TRUE(state->cachedMessages("imessage-1")) << "exactly ten minutes old is still usable";
    EXPECT_EQ(state->cachedMessages("imessage-1")->cachedAt, stored.cachedAt) << "a read is no store";
    clock.advance(1'000);
    EXPECT_FALSE(state->cachedMessages("imessage-1"));
    // The age check belongs to cachedMessages(); the underlying map keeps the entry until it is
    // replaced, evicted or cleared.
    EXPECT_EQ(state->messageCache().count("imessage-1"), 1u) << "reading does not drop an old entry";
    EXPECT_FALSE(state->cachedMessages("imessage-unknown"));
}

// The cache holds 16 transcripts and drops the one whose last use, store or read, lies furthest
// back.
TEST_F(MessagesViewStateTest, SeventeenthTranscriptEvictsTheOneUsedLongestAgo)
{
    auto state = makeState();
    QSignalSpy changes(state.get(), &MessagesViewState::messageCacheChanged);
    for (int i = 0; i < 16; ++i) {
        state->storeMessages(messages(1), conversation(QStringLiteral("c%1").arg(i)), false);
        // Gives c0 to c15 distinct times of use, 0 s to 15 s, and leaves the clock at 16 s for the
        // reads and stores that follow.
        clock.advance(1'000);
    }
    // The conversation on screen, stored first and read as it is shown, outlives the ones
    // preloaded after it.
    const int storesSoFar = changes.count();
    // Moves the last use of c0 from 0 s to 16 s, which leaves c1, used at 1 s, as the oldest when
    // c16 arrives.
    ASSERT_TRUE(state->cachedMessages("c0"));
    EXPECT_EQ(changes.count(), storesSoFar) << "a read announces nothing";
    state->storeMessages(messages(1), conversation("c16"), false);
    EXPECT_EQ(state->messageCache().size(), 16u);
    EXPECT_EQ(state->messageCache().count("c0"), 1u);
    EXPECT_EQ(state->messageCache().count("c1"), 0u);
    // Read within the same clock reading as a store: the later use counts as the more recent.
    ASSERT_TRUE(state->cachedMessages("c2"));
    // With c1 gone and c2 just read, c3 is the oldest. The clock still stands at 16 s, so c0, c16,
    // c2 and c17 share one time and need something besides the clock to order them.
    state->storeMessages(messages(1), conversation("c17"), false);
    EXPECT_EQ(state->messageCache().count("c2"), 1u);
    EXPECT_EQ(state->messageCache().count("c3"), 0u);

    // A burst of stores within one clock reading keeps the ones stored last.
    for (int i = 100; i < 120; ++i)
        state->storeMessages(messages(1), conversation(QStringLiteral("burst%1").arg(i)), false);
    // Twenty stores, 100 to 119, into 16 places: the older entries go first, then burst100 to
    // burst103, which leaves burst104 to burst119.
    EXPECT_EQ(state->messageCache().size(), 16u);
    EXPECT_EQ(state->messageCache().count("burst119"), 1u);
    EXPECT_EQ(state->messageCache().count("burst104"), 1u);
    EXPECT_EQ(state->messageCache().count("burst103"), 0u);
}

TEST_F(MessagesViewStateTest, EmptyTranscriptRemovesAWhatsAppEntryButIsKeptForIMessage)
{
    auto state = makeState();
    const MessageConversation whatsApp = conversation("whatsapp-1", startTime(), Platform::WhatsApp);
    const MessageConversation iMessage = conversation("imessage-1");
    state->storeMessages(messages(2), whatsApp, false);
    state->storeMessages(messages(2), iMessage, false);
    // Created after the first two stores, so its count covers just the removal and the empty store
    // below.
    QSignalSpy changed(state.get(), &MessagesViewState::messageCacheChanged);

    // For WhatsApp an empty result leaves no entry at all, even when flagged as the whole history,
    // so the two messages stored before are gone as well.
    state->storeMessages({}, whatsApp, true);
    EXPECT_FALSE(state->cachedMessages("whatsapp-1"));
    // For iMessage the empty transcript replaces the two messages and is a usable entry, which is
    // why the ID is still listed at the end.
    state->storeMessages({}, iMessage, true);
    ASSERT_TRUE(state->cachedMessages("imessage-1"));
    EXPECT_TRUE(state->cachedMessages("imessage-1")->messages.isEmpty());
    EXPECT_TRUE(state->cachedMessages("imessage-1")->hasLoadedAllAvailableHistory);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(state->property("cachedConversationIDs").toStringList(), QStringList { "imessage-1" });
}

TEST_F(MessagesViewStateTest, AShortPageWithOlderRowsIsNotTheEndOfTheHistory)
{
    // Reactions folded into their messages and repeats dropped leave fewer than a page of
    // messages, but the database still had older rows.
    transcripts->answers = { { "folded", messages(41) }, { "start", messages(41) } };
    // Both answers hold 41 messages, fewer than the 60 a preload asks for, so length cannot tell
    // them apart. The flag for older rows has to decide whether the history counts as complete.
    transcripts->hasMore = { { "folded", true }, { "start", false } };
    auto state = makeState();
    state->preload({ conversation("folded"), conversation("start") });
    QCoreApplication::processEvents();
    runner.drain();
    ASSERT_TRUE(state->cachedMessages("folded"));
    EXPECT_FALSE(state->cachedMessages("folded")->hasLoadedAllAvailableHistory);
    EXPECT_TRUE(state->cachedMessages("start")->hasLoadedAllAvailableHistory);
}

TEST_F(MessagesViewStateTest, PreloadLoadsStaleConversationsOneAtATimeInListOrder)
{
    transcripts->answers = { { "a", messages(60) }, { "b", messages(59) }, { "c", messages(5) } };
    auto state = makeState();
    // Stored with the same last-message date the list will carry and at the current time, so the
    // preload passes over it and goes straight to a.
    state->storeMessages(messages(1), conversation("fresh"), true);
    QSignalSpy finished(state.get(), &MessagesViewState::preloadBatchFinished);

    state->preload({ conversation("fresh"), conversation("a"), conversation("b"), conversation("c") });
    EXPECT_TRUE(runner.jobs.empty()) << "the batch starts from the event loop";
    // Lets the posted batch begin. It queues the job for a and then waits; b gets its job when the
    // result for a has come back.
    QCoreApplication::processEvents();
    ASSERT_EQ(runner.jobs.size(), 1u) << "one conversation at a time";
    EXPECT_EQ(state->inFlightPreloads(), QSet<QString> { "a" });
    EXPECT_EQ(runner.priorities.front(), BackgroundPriority::Default);
    // Runs the job for a and delivers its result, which is what moves the batch on to b.
    runner.runOne();
    EXPECT_EQ(state->inFlightPreloads(), QSet<QString> { "b" });
    runner.drain();

    EXPECT_EQ(transcripts->calledIDs(), (QStringList { "a", "b", "c" }));
    for (const FakeTranscripts::Call &call : transcripts->calls) {
        EXPECT_EQ(call.limit, 60);
        // No date bound: a preload reads the newest page, not one further back.
        EXPECT_FALSE(call.before);
    }
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(state->inFlightPreloads().isEmpty());
    // The limit is 60. The answer for a fills it exactly, so older messages may exist; b, with 59,
    // falls one short and counts as complete.
    EXPECT_FALSE(state->cachedMessages("a")->hasLoadedAllAvailableHistory)
        << "a full page may have more before it";
    EXPECT_TRUE(state->cachedMessages("b")->hasLoadedAllAvailableHistory);
    EXPECT_EQ(state->cachedMessages("c")->messages, messages(5));
}

// A preload looks at the first eight conversations of the list. The ninth is not cached, yet it
// must not cause a read, neither here nor when c3 turns stale.
TEST_F(MessagesViewStateTest, PreloadReadsNothingWhenTheFirstEightAreCachedAndFresh)
{
    auto state = makeState();
    QList<MessageConversation> list;
    for (int i = 0; i < 8; ++i) {
        list.append(conversation(QStringLiteral("c%1").arg(i)));
        state->storeMessages(messages(1), list.last(), true);
    }
    list.append(conversation("ninth-not-cached"));
    // 600 s is the last moment at which these entries are usable, so the list is still fresh.
    clock.advance(600'000);
    state->preload(list);
    // drain() has to turn the event loop as well as run jobs, since a batch queues nothing until
    // the loop has started it.
    runner.drain();
    EXPECT_TRUE(transcripts->calls.empty());
    EXPECT_TRUE(runner.priorities.empty());

    // A changed last-message date makes a usable entry stale.
    list[3].recent.lastMessageDate = startTime().addSecs(30);
    state->preload(list);
    runner.drain();
    EXPECT_EQ(transcripts->calledIDs(), QStringList { "c3" });
}

TEST_F(MessagesViewStateTest, FailedLoadIsNotCachedAsAnEmptyCompleteTranscriptAndIsTriedAgain)
{
    transcripts->answers = { { "whatsapp-ok", messages(2) } };
    auto state = makeState();
    const MessageConversation failing = conversation("imessage-broken");
    const MessageConversation failingWhatsApp
        = conversation("whatsapp-broken", startTime(), Platform::WhatsApp);
    // Earlier transcripts, stale because a message arrived since; a failed reload keeps them.
    MessageConversation before = failingWhatsApp;
    // The cached copies carry a date 60 s before the one in the list below. That makes them stale
    // for preload(), while cachedMessages(), which goes by age, still returns them.
    before.recent.lastMessageDate = startTime().addSecs(-60);
    state->storeMessages(messages(4), before, false);
    MessageConversation iMessageBefore = conversation("imessage-stale-broken", startTime().addSecs(-60));
    state->storeMessages(messages(4), iMessageBefore, false);

    state->preload({ failing, failingWhatsApp, conversation("imessage-stale-broken"),
        conversation("whatsapp-ok", startTime(), Platform::WhatsApp) });
    runner.drain();
    // Three failures in a row do not end the batch: the last conversation is still asked for and
    // cached.
    EXPECT_EQ(transcripts->calledIDs(),
        (QStringList { "imessage-broken", "whatsapp-broken", "imessage-stale-broken", "whatsapp-ok" }));
    EXPECT_FALSE(state->cachedMessages("imessage-broken"));
    // Checks the raw map too, because cachedMessages() would also give nothing for an entry that
    // was merely too old.
    EXPECT_EQ(state->messageCache().count("imessage-broken"), 0u);
    // A failed load must not be treated like an empty transcript, which for WhatsApp would have
    // removed this entry.
    EXPECT_EQ(state->cachedMessages("whatsapp-broken")->messages, messages(4));
    EXPECT_EQ(state->cachedMessages("imessage-stale-broken")->messages, messages(4));
    EXPECT_FALSE(state->cachedMessages("imessage-stale-broken")->hasLoadedAllAvailableHistory);
    EXPECT_EQ(state->cachedMessages("whatsapp-ok")->messages, messages(2));
    EXPECT_TRUE(state->inFlightPreloads().isEmpty());

    transcripts->calls.clear();
    transcripts->answers.insert({ "imessage-broken", messages(3) });
    // A failure leaves nothing behind, neither an entry nor an in-flight ID, so the same
    // conversation is simply due again at the next preload.
    state->preload({ failing });
    runner.drain();
    EXPECT_EQ(transcripts->calledIDs(), QStringList { "imessage-broken" });
    EXPECT_EQ(state->cachedMessages("imessage-broken")->messages, messages(3));
}

TEST_F(MessagesViewStateTest, APartialPreloadIsCachedButNotAsTheWholeHistory)
{
    // A busy database gave two rows and no sign of older ones: that is not the end.
    transcripts->answers = { { "busy", messages(2) }, { "calm", messages(2) } };
    transcripts->hasMore = { { "busy", false }, { "calm", false } };
    // The two conversations are alike in messages and older-rows flag; the partial mark is the one
    // difference, so it alone must keep busy from counting as complete.
    transcripts->partial = { "busy" };
    auto state = makeState();
    state->preload({ conversation("busy"), conversation("calm") });
    runner.drain();
    ASSERT_TRUE(state->cachedMessages("busy"));
    EXPECT_EQ(state->cachedMessages("busy")->messages, messages(2));
    EXPECT_FALSE(state->cachedMessages("busy")->hasLoadedAllAvailableHistory);
    ASSERT_TRUE(state->cachedMessages("calm"));
    EXPECT_TRUE(state->cachedMessages("calm")->hasLoadedAllAvailableHistory);
}

TEST_F(MessagesViewStateTest, OverlappingBatchesSkipAConversationTheOtherIsLoading)
{
    transcripts->answers = { { "a", messages(1) }, { "b", messages(1) } };
    auto state = makeState();
    const QList<MessageConversation> list { conversation("a"), conversation("b") };
    state->preload(list);
    // Both batches are posted before either runs, so at this point neither has marked anything as
    // in flight.
    state->preload(list);
    QCoreApplication::processEvents();
    // The first batch is loading a; the second skipped a and is loading b.
    ASSERT_EQ(runner.jobs.size(), 2u);
    EXPECT_EQ(state->inFlightPreloads(), (QSet<QString> { "a", "b" }));
    // The set has no order of its own but the property is a list, so the property has to give the
    // IDs in a settled order for views and for this comparison.
    EXPECT_EQ(state->property("inFlightPreloads").toStringList(), (QStringList { "a", "b" }));
    // b finishes first; the first batch, having planned b before the second batch ran, then
    // reaches it when it is no longer being loaded and loads it again.
    std::function<void()> loadB = std::move(runner.jobs.back());
    // The function was moved out and leaves an empty slot, which must go before drain() runs the
    // remaining jobs.
    runner.jobs.pop_back();
    loadB();
    // Delivers the result of b while a is still queued; the second batch then has nothing left to
    // do.
    QCoreApplication::processEvents();
    EXPECT_EQ(state->inFlightPreloads(), QSet<QString> { "a" });
    runner.drain();
    // Calls are recorded when a job runs, not when it is queued: b from the second batch, then a,
    // then b again from the first.
    EXPECT_EQ(transcripts->calledIDs(), (QStringList { "b", "a", "b" }));
    EXPECT_TRUE(state->inFlightPreloads().isEmpty());
    EXPECT_TRUE(state->cachedMessages("a"));
    EXPECT_TRUE(state->cachedMessages("b"));
}

TEST_F(MessagesViewStateTest, LoadsRunningWhenTheCachesAreEmptiedOrTheStateIsGoneChangeNothing)
{
    transcripts->answers = { { "a", messages(1) }, { "b", messages(1) } };
    auto state = makeState();
    state->storeMessages(messages(1), conversation("kept-until-quit"), true);
    state->preload({ conversation("a"), conversation("b") });
    QCoreApplication::processEvents();
    ASSERT_EQ(runner.jobs.size(), 1u);

    // The job for a is already queued and cannot be taken back. It will still call the loader, but
    // its result belongs to the time before the clearing and must not fill the cache again.
    state->clearMessageCaches();
    EXPECT_TRUE(state->messageCache().empty());
    EXPECT_TRUE(state->inFlightPreloads().isEmpty());
    runner.drain();
    EXPECT_TRUE(state->messageCache().empty()) << "a result from before the caches were emptied is dropped";
    EXPECT_EQ(transcripts->calledIDs(), QStringList { "a" }) << "and the rest of its batch is abandoned";

    state->preload({ conversation("a") });
    QCoreApplication::processEvents();
    ASSERT_EQ(runner.jobs.size(), 1u);
    // Destroys the state while its job waits in the queue. The job still reads, as the second a in
    // the calls shows, so neither it nor the delivery of its result may depend on the state being
    // alive.
    state.reset();
    runner.drain();
    EXPECT_EQ(transcripts->calledIDs(), (QStringList { "a", "a" }));
}

TEST_F(MessagesViewStateTest, MarkSeenSavesOnlyWhenAMarkMovesAndCoversConsolidatedRows)
{
    auto state = makeState();
    QSignalSpy ledgerChanged(state.get(), &MessagesViewState::readLedgerChanged);
    RecentComposeThread row = conversation("imessage-1").recent;
    row.unreadCount = 2;
    RecentComposeThread sibling = conversation("imessage-2", startTime().addSecs(-300)).recent;
    RecentComposeThread undated = conversation("imessage-3", std::nullopt).recent;
    row.consolidatedSiblings = { sibling, undated };

    EXPECT_TRUE(state->isUnread(row.id, 2, row.lastMessageDate));
    // Sets the clock apart from the start time, so a mark taken from the clock, at 5 s, can be
    // told from one taken from a message date, at 0 s.
    clock.advance(5'000);
    state->markSeen(row);
    // Three marks are set, for the row and its two siblings, but the call announces them with one
    // signal.
    EXPECT_EQ(ledgerChanged.count(), 1);
    EXPECT_FALSE(state->isUnread(row.id, 2, row.lastMessageDate));
    EXPECT_FALSE(state->isConversationUnread(row.id, 2, *row.lastMessageDate));
    EXPECT_TRUE(state->isConversationUnread(row.id, 2, QDateTime())) << "no date to compare reads as unread";
    // A consolidated sibling is marked with its own last-message date, 300 s before the start
    // time, not with that of the row it is folded into.
    EXPECT_EQ(state->readLedger().mark("imessage-2"), sibling.lastMessageDate);
    EXPECT_EQ(state->readLedger().mark("imessage-3"), clock.now()) << "an undated row is marked now";
    EXPECT_EQ(state->property("readMarks").toMap().size(), 3);
    // markSeen() has written the file by the time it returns, creating the folder on the way; no
    // job has to run first.
    ASSERT_TRUE(QFileInfo::exists(ledgerPath()));
    EXPECT_EQ(std::filesystem::status(ledgerPath().toStdString()).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Nothing moves forward: the file is left alone (here: not written again after removal).
    ASSERT_TRUE(QFile::remove(ledgerPath()));
    RecentComposeThread again = row;
    // Keeps just the dated sibling, so both marks in this call equal the ones already held.
    again.consolidatedSiblings = { sibling };
    state->markSeen(again);
    EXPECT_FALSE(QFileInfo::exists(ledgerPath()));
    EXPECT_EQ(ledgerChanged.count(), 1);

    // A newer message moves the mark and saves; a new view state reads the marks back.
    row.lastMessageDate = startTime().addSecs(60);
    state->markSeen(row);
    EXPECT_EQ(ledgerChanged.count(), 2);
    const ConversationReadLedger saved = state->readLedger();
    auto reread = makeState();
    // The dates must come through the file unchanged for the two ledgers to be equal.
    EXPECT_EQ(reread->readLedger(), saved);
}

TEST_F(MessagesViewStateTest, DamagedReadStateFileGivesNoMarksAndIsReplacedAtTheNextMark)
{
    // The temporary home starts without this folder, and QFile does not create missing folders.
    QDir().mkpath(home.file(".orrin-mcp"));
    {
        QFile file(ledgerPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Well-formed JSON whose mark is a bare number still counts as damaged: it gives no marks,
        // not an error.
        file.write(R"({"marks": {"imessage-1": 10}})");
    }
    auto state = makeState();
    EXPECT_TRUE(state->readLedger().seen().empty());
    EXPECT_TRUE(QFileInfo::exists(ledgerPath())) << "the file is not touched when read";

    const RecentComposeThread row = conversation("imessage-1").recent;
    state->markSeen(row);
    auto reread = makeState();
    // The new state can read the mark only if markSeen() replaced the damaged file with a readable
    // one.
    EXPECT_EQ(reread->readLedger().mark("imessage-1"), row.lastMessageDate);
}

// The conversation open when the application quit is the one selected at the next launch; a
// damaged selection file selects nothing, stays until a selection is written, and is then kept
// aside rather than overwritten.
TEST_F(MessagesViewStateTest, TheSelectedConversationIsTheOneSelectedAtTheNextLaunch)
{
    // States are given just the ledger path, so the selection file has to be placed beside it in
    // the same folder.
    const QString file = home.file(".orrin-mcp/messages-selection.json");
    {
        auto state = makeState();
        EXPECT_EQ(state->selectionFile(), file);
        EXPECT_FALSE(state->selectedConversationID());
        state->setSelectedConversationIDText(QStringLiteral("imessage-7"));
        // Each selection is saved as it is made, without a closing step, and the later one wins.
        state->setSelectedConversationIDText(QStringLiteral("whatsapp-15550001111@s.whatsapp.net"));
    }
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    {
        auto state = makeState();
        EXPECT_EQ(state->selectedConversationID(), QStringLiteral("whatsapp-15550001111@s.whatsapp.net"));
        // Clearing has to be written as well; otherwise the next launch would bring back the
        // WhatsApp conversation from the file.
        state->setSelectedConversationID(std::nullopt);
    }
    EXPECT_FALSE(makeState()->selectedConversationID()) << "nothing selected is remembered too";

    // Four kinds of damage: text that is not JSON, an ID that is a number, an array in place of an
    // object, and an empty ID.
    const char *damaged[] = { "not json", R"({"selected_conversation_id": 7})", R"(["imessage-1"])",
        R"({"selected_conversation_id": ""})" };
    for (const char *text : damaged) {
        SCOPED_TRACE(text);
        // Removes the copy kept aside in the previous round, so the count of one further down
        // speaks for this round alone.
        for (const QString &entry :
            QDir(home.file(".orrin-mcp")).entryList({ "messages-selection.json.corrupt-*" }))
            QFile::remove(home.file(".orrin-mcp/" + entry));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text);
        }
        auto state = makeState();
        EXPECT_FALSE(state->selectedConversationID());
        state->setSelectedConversationIDText(QStringLiteral("imessage-3"));
        // The damaged file is moved aside by the write, not by the read, and the new selection
        // then takes its place under the usual name.
        EXPECT_EQ(QDir(home.file(".orrin-mcp")).entryList({ "messages-selection.json.corrupt-*" }).size(), 1);
        EXPECT_EQ(makeState()->selectedConversationID(), QStringLiteral("imessage-3"));
    }
}

// A save that fails must not undo the mark: the row reads as seen for as long as this state lives,
// and the change is still announced. A file in the folder's place stops the save even for root,
// whom permission bits would not hold back.
TEST_F(MessagesViewStateTest, UnwritableReadStateFileKeepsTheMarksInMemory)
{
    // A plain file stands where the data folder belongs, so nothing can be saved.
    {
        QFile blocker(home.file(".orrin-mcp"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto state = makeState();
    const RecentComposeThread row = conversation("imessage-1").recent;
    QSignalSpy ledgerChanged(state.get(), &MessagesViewState::readLedgerChanged);
    state->markSeen(row);
    EXPECT_EQ(ledgerChanged.count(), 1);
    EXPECT_FALSE(state->isUnread(row.id, 1, row.lastMessageDate));
    // The failed save must leave the file in its way alone, not replace it with a folder.
    EXPECT_TRUE(QFileInfo(home.file(".orrin-mcp")).isFile());
}

// Loaders that log their calls in order and answer with a fixed page. The log is held by shared
// pointer, so it can still be written after the state is gone.
ConversationDataLoaders listLoaders(std::shared_ptr<QStringList> calls, QList<RecentComposeThread> page)
{
    ConversationDataLoaders loaders;
    loaders.dataFingerprint = [calls](bool includeWhatsApp) {
        // Logged before the size is read, so the fingerprint carries its own place in the log:
        // fp-1 can come only from a call made before the page was read.
        calls->append(QStringLiteral("fingerprint %1").arg(includeWhatsApp ? 1 : 0));
        return QStringLiteral("fp-%1").arg(calls->size());
    };
    // The log line shows whether a date bound was given, the page size and the WhatsApp flag;
    // "page 0 120 1" means no bound, 120 rows, WhatsApp included.
    loaders.loadPage = [calls, page](
                           std::optional<QDateTime> before, qsizetype pageSize, bool includeWhatsApp) {
        calls->append(
            QStringLiteral("page %1 %2 %3").arg(before ? 1 : 0).arg(pageSize).arg(includeWhatsApp ? 1 : 0));
        return ConversationPage { page, false };
    };
    return loaders;
}

TEST_F(MessagesViewStateTest, WarmUpFillsAnEmptyListCacheWithTheFingerprintTakenFirst)
{
    auto calls = std::make_shared<QStringList>();
    // Deliberately out of order: the cache has to sort by date, newest first, with the undated
    // thread at the end.
    const QList<RecentComposeThread> page { conversation("older", startTime().addSecs(-60)).recent,
        conversation("undated", std::nullopt).recent, conversation("newer", startTime()).recent };
    auto state = makeState(listLoaders(calls, page));
    QSignalSpy finished(state.get(), &MessagesViewState::recentThreadsWarmUpFinished);

    state->warmRecentThreadsCache(true);
    ASSERT_EQ(runner.priorities, std::vector<BackgroundPriority> { BackgroundPriority::Utility });
    // Time passes between the request and the load. The cache must carry the later time, start
    // plus 2 s, as its loadedAt.
    clock.advance(2'000);
    runner.drain();
    // The fingerprint comes first so that a change made while the page is being read leaves the
    // cache with an outdated fingerprint, not with a current one over old rows.
    EXPECT_EQ(*calls, (QStringList { "fingerprint 1", "page 0 120 1" }));
    ASSERT_TRUE(state->recentThreadsCache());
    const RecentThreadsCache &cache = *state->recentThreadsCache();
    QStringList order;
    for (const RecentComposeThread &t : cache.threads)
        order.append(t.id);
    EXPECT_EQ(order, (QStringList { "newer", "older", "undated" }));
    EXPECT_EQ(cache.fingerprint, "fp-1");
    EXPECT_TRUE(cache.includedWhatsApp);
    EXPECT_EQ(cache.loadedAt, startTime().addSecs(2));
    EXPECT_EQ(finished.count(), 1);

    // Already warm: nothing is read.
    state->warmRecentThreadsCache(false);
    EXPECT_TRUE(runner.jobs.empty());
    EXPECT_EQ(calls->size(), 2);
}

TEST_F(MessagesViewStateTest, ListCacheStoredDuringTheWarmUpSurvivesItsResult)
{
    auto calls = std::make_shared<QStringList>();
    auto state = makeState(listLoaders(calls, { conversation("warm").recent }));
    state->warmRecentThreadsCache(false);
    const RecentThreadsCache fromPane { { conversation("pane").recent }, "pane-fp", true, startTime() };
    // Stored while the warm-up job is still queued. When its result arrives the cache is no longer
    // empty, so the result is discarded.
    state->setRecentThreadsCache(fromPane);
    runner.drain();
    EXPECT_EQ(state->recentThreadsCache(), fromPane);

    // A warm-up whose view state is gone does nothing.
    state->setRecentThreadsCache(std::nullopt);
    state->warmRecentThreadsCache(false);
    state.reset();
    runner.drain();
    // Two calls for each warm-up. The second one still read after its state was destroyed; it just
    // had nowhere to store the result.
    EXPECT_EQ(calls->size(), 4);
}

// Passes no runner, so the state uses its default one with real threads. The other tests run their
// jobs by hand and could not show which thread does what.
TEST(MessagesViewStateThreads, ReadsRunOffTheMainThreadAndResultsComeBackOnIt)
{
    TempHome home;
    VirtualClock clock { startTime() };
    // Written on the loader's thread and read on the main one, hence atomic; the shared pointer
    // keeps it valid for as long as the loader exists.
    auto loaderThread = std::make_shared<std::atomic<QThread *>>(nullptr);
    ConversationDataLoaders loaders;
    loaders.loadConsolidatedContext
        = [loaderThread](const RecentComposeThread &, int, std::optional<qint64>) {
              loaderThread->store(QThread::currentThread());
              return std::optional<TranscriptContextPage>(TranscriptContextPage { messages(2), false });
          };
    MessagesViewState state(clock, loaders, home.file(".orrin-mcp/messages-read-state.json"));
    QThread *storedOn = nullptr;
    // Connected without a context object, so the lambda runs directly in the thread that emits.
    // With a context, Qt would deliver it on that object's thread and hide a store made on the
    // wrong one.
    QObject::connect(
        &state, &MessagesViewState::messageCacheChanged, [&]() { storedOn = QThread::currentThread(); });
    state.preload({ conversation("imessage-1") });
    ASSERT_TRUE(eventually([&]() { return state.cachedMessages("imessage-1").has_value(); }));
    EXPECT_NE(loaderThread->load(), nullptr);
    EXPECT_NE(loaderThread->load(), QThread::currentThread());
    EXPECT_EQ(storedOn, QThread::currentThread());
}

} // namespace
} // namespace zarvo
