/*
 * Checks how drafts are grouped into threads and how those threads are merged with recent chats
 * into one sorted list of rows. Drafts pass through DraftThread::group, whose result goes to
 * MessageConversation::merge together with the recents; a thread then rides on a matching chat or
 * gets a row of its own. Hand-written cases pin down each matching rule, and a random test
 * compares merge with referenceMerge, a slow second implementation in this file. A change to
 * matching, cutoff, joining or sorting therefore has to be made in both implementations, or the
 * random test fails.
 */
#include "DraftFixtures.h"
#include "conversations/MessageConversation.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QSet>
#include <random>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// Gives "row id +thread id", or the row id alone if no thread is carried. Drafts that ride along
// from other threads do not show up here, because the joined thread keeps a single id; tests that
// care about them read the drafts themselves.
QStringList rowIds(const QList<MessageConversation> &rows)
{
    QStringList out;
    for (const MessageConversation &row : rows)
        out.append(row.id() + (row.draftThread ? QStringLiteral(" +") + row.draftThread->id : QString()));
    return out;
}

RecentComposeThread recent(const QString &id, const QString &handle, std::optional<int> minutes,
    std::optional<qint64> threadID = std::nullopt, Platform platform = Platform::IMessage)
{
    RecentComposeThread t = thread(id, minutes, platform, handle);
    t.threadID = threadID;
    return t;
}

// No cutoff is passed and AllTime yields none, so old and undated recents all stay in.
QList<MessageConversation> mergeAllTime(
    const QList<DraftThread> &threads, const QList<RecentComposeThread> &recents)
{
    return MessageConversation::merge(MessageLookback::AllTime, threads, recents);
}

} // namespace

TEST(DraftThreadGroup, PartitionsByKeyAndOrdersNewestFirst)
{
    // A name replaces the handle as displayName and leaves the subtitle empty, unlike the unnamed
    // ann thread, which shows the handle in both.
    Draft named = draft("named", "dana@x.com", 3);
    named.to_handle_name = QStringLiteral("Dana");
    // Four drafts go to Ann, yet they form three threads: chat id 42 makes its own key, WhatsApp
    // another, and only lower and upper share one because case is ignored.
    const QList<Draft> drafts = {
        draft("lower", "ann@x.com", 5),
        draft("chat", "ann@x.com", 9, Platform::IMessage, 42),
        draft("upper", "ANN@x.com", 7),
        draft("wa", "ann@x.com", 1, Platform::WhatsApp),
        named,
        draft("undated", "zed@x.com", std::nullopt),
    };
    const QList<DraftThread> threads = DraftThread::group(drafts);
    QStringList keys;
    for (const DraftThread &t : threads)
        keys.append(t.id);
    // Threads are ordered by their newest draft: 9, 7, 3, 1, then the undated one. The second
    // thread counts as 7 from upper, not 5 from lower.
    EXPECT_EQ(keys,
        (QStringList { "imessage|42", "imessage|ann@x.com", "imessage|dana@x.com", "whatsapp|ann@x.com",
            "imessage|zed@x.com" }));

    const DraftThread &ann = threads.at(1);
    // Inside a thread the order is the reverse, oldest first, so the newest draft is the last one
    // and supplies the spelling of the handle.
    EXPECT_EQ(draftIds(ann.drafts), (QStringList { "lower", "upper" }));
    EXPECT_EQ(ann.displayName, "ANN@x.com"); // from the last draft
    EXPECT_EQ(ann.subtitle, "ANN@x.com");
    EXPECT_EQ(threads.at(2).displayName, "Dana");
    EXPECT_EQ(threads.at(2).subtitle, "");
    EXPECT_EQ(threads.at(3).platform, Platform::WhatsApp);
    // Each thread is the one its sorted drafts make on their own.
    for (const DraftThread &t : threads)
        EXPECT_EQ(DraftThread::ofSortedDrafts(t.id, t.drafts), t) << qPrintable(t.id);
}

TEST(DraftThreadGroup, SubtitleRepeatsOnlyABareHandle)
{
    IMessageGroupDraftTarget group;
    group.participant_handles = { "+15550000001", "+15550000002" };
    // The subtitle is filled only for a plain handle with no name set. An empty name that was
    // assigned already suppresses it, so it is not the same as no name at all.
    const struct {
        const char *name;
        std::function<void(Draft &)> apply;
        const char *subtitle;
    } cases[] = {
        { "bare handle", [](Draft &) {}, "+15551234567" },
        { "named", [](Draft &d) { d.to_handle_name = QStringLiteral("Eve"); }, "" },
        { "empty name", [](Draft &d) { d.to_handle_name = QString(); }, "" },
        { "group target", [&](Draft &d) { d.imessage_group = group; }, "" },
        { "group key", [](Draft &d) { d.to_handle = QStringLiteral("imessage-group-pending:1|2"); }, "" },
    };
    for (const auto &c : cases) {
        Draft d = draft("d", "+15551234567", 1);
        c.apply(d);
        EXPECT_EQ(DraftThread::group({ d }).constFirst().subtitle, QString::fromUtf8(c.subtitle)) << c.name;
    }
}

TEST(DraftThreadGroup, EqualDatesOrderByNameIgnoringCase)
{
    // Bob and alice tie at minute 4. A case-sensitive comparison would put "B" before "a";
    // ignoring case puts alice first. Zed leads in spite of the name, because the date is compared
    // first.
    Draft bob = draft("b", "b@x.com", 4);
    bob.to_handle_name = QStringLiteral("Bob");
    Draft alice = draft("a", "a@x.com", 4);
    alice.to_handle_name = QStringLiteral("alice");
    Draft newer = draft("n", "n@x.com", 5);
    newer.to_handle_name = QStringLiteral("Zed");
    const QList<DraftThread> threads = DraftThread::group({ bob, alice, newer });
    EXPECT_EQ(threads.at(0).displayName, "Zed");
    EXPECT_EQ(threads.at(1).displayName, "alice");
    EXPECT_EQ(threads.at(2).displayName, "Bob");
}

TEST(DraftThreadGroup, UnsentDraftsGroupAsTheListWithoutTheSentOnes)
{
    const auto sent = [](Draft d) {
        d.sent_at = stamp(20);
        return d;
    };
    // Equal staging times keep their order within a thread; a thread of sent drafts only is none.
    const QList<Draft> drafts = {
        draft("tie-b", "ann@x.com", 5),
        sent(draft("gone", "ann@x.com", 1)),
        draft("late", "ann@x.com", 9),
        draft("tie-a", "ann@x.com", 5),
        sent(draft("only-sent", "bob@x.com", 2)),
        draft("wa", "ann@x.com", 3, Platform::WhatsApp),
    };
    // Filtering by hand and then calling group gives the expected value, so groupUnsent is held to
    // the same partition, order and fields as group.
    QList<Draft> unsent;
    for (const Draft &d : drafts) {
        if (!d.sent_at)
            unsent.append(d);
    }
    const QList<DraftThread> threads = DraftThread::groupUnsent(drafts);
    EXPECT_EQ(threads, DraftThread::group(unsent));
    ASSERT_EQ(threads.size(), 2);
    // tie-b and tie-a are both staged at minute 5 and stay in input order, which sorting by id
    // would reverse. The sent draft at minute 1 is gone from the front.
    EXPECT_EQ(draftIds(threads.at(0).drafts), (QStringList { "tie-b", "tie-a", "late" }));
    EXPECT_EQ(threads.at(1).id, "whatsapp|ann@x.com");
    EXPECT_TRUE(DraftThread::groupUnsent({ sent(draft("x", "x@x.com", 1)) }).isEmpty());
}

TEST(ConversationDraftMerge, CutoffDropsOldRecentsAndTheirThreadsGetRows)
{
    // The cutoff is inclusive: minute 100 stays, 99 goes, and a recent with no date goes as well.
    const QDateTime cutoff = at(100);
    // This draft belongs to chat 7, whose recent is dropped by the cutoff. The draft is older
    // still (30) but is kept in a row of its own, since the cutoff applies to recents and not to
    // drafts.
    Draft old = draft("old", "old@x.com", 30, Platform::IMessage, 7);
    const QList<DraftThread> threads = DraftThread::group({ old });
    const QList<RecentComposeThread> recents = {
        recent("imessage-7", "old@x.com", 99, 7), // one minute too old
        recent("edge", "edge@x.com", 100), // exactly at the cutoff
        recent("undated", "u@x.com", std::nullopt),
    };
    const QList<MessageConversation> rows
        = MessageConversation::merge(MessageLookback::AllTime, threads, recents, cutoff);
    EXPECT_EQ(rowIds(rows), (QStringList { "edge", "draft-imessage|7 +imessage|7" }));
    EXPECT_EQ(rows.at(1).recent.lastMessageDate, at(30));

    // Without a cutoff the undated recent stays, last; the old one carries its thread.
    EXPECT_EQ(rowIds(mergeAllTime(threads, recents)),
        (QStringList { "edge", "imessage-7 +imessage|7", "undated" }));

    // A lookback measures from the clock: 8 days old is out of seven days, 6 days old is in.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Both dates lie a full day from the seven-day limit, so the moment between reading the clock
    // here and inside merge cannot change the result.
    RecentComposeThread eight = recent("eight", "e@x.com", 0);
    eight.lastMessageDate = now.addDays(-8);
    RecentComposeThread six = recent("six", "s@x.com", 0);
    six.lastMessageDate = now.addDays(-6);
    EXPECT_EQ(rowIds(MessageConversation::merge(MessageLookback::SevenDays, {}, { eight, six })),
        (QStringList { "six" }));
    // Thirty days are counted as 30 * 86400 = 2592000 seconds back from the given time.
    EXPECT_EQ(MessageConversation::lookbackCutoff(MessageLookback::ThirtyDays, now), now.addSecs(-2592000));
    EXPECT_EQ(MessageConversation::lookbackCutoff(MessageLookback::AllTime, now), std::nullopt);
}

TEST(ConversationDraftMerge, AttachesByThreadKeyThenHandleThenSibling)
{
    // Table: recents and drafts in, rows out (row id, "+" and the carried thread).
    RecentComposeThread folded = recent("imessage-1", "lead@x.com", 50, 1);
    folded.consolidatedSiblings
        = { recent("imessage-2", "second@x.com", 40, 2), recent("imessage-3", "third@x.com", 30, 3) };
    // A match by thread key beats any match by handle: byHandle is newer (5 against 1), yet the
    // row keeps the id imessage|7. With only handle matches the newest thread wins, so chat 9
    // (minute 2) beats chat 8 (minute 1). If chats 7 and 8 are both listed, each keeps its own
    // thread. One thread may also appear on two rows, when two recents share its handle.
    const struct {
        const char *name;
        QList<Draft> drafts;
        QList<RecentComposeThread> recents;
        QStringList rows;
    } cases[] = {
        { "chat id wins over handle", { draft("d", "someone@else.com", 1, Platform::IMessage, 42) },
            { recent("imessage-42", "ann@x.com", 10, 42) }, { "imessage-42 +imessage|42" } },
        { "handle index ignores case and chat id", { draft("d", "ANN@x.com", 1) },
            { recent("imessage-42", "ann@x.com", 10, 42) }, { "imessage-42 +imessage|ann@x.com" } },
        { "thread key before handle; the person's thread by handle rides along",
            { draft("byChat", "ann@x.com", 1, Platform::IMessage, 7), draft("byHandle", "ann@x.com", 5) },
            { recent("imessage-7", "ann@x.com", 10, 7) }, { "imessage-7 +imessage|7" } },
        { "latest thread on one handle key is attached, the other rides along",
            { draft("early", "ann@x.com", 1, Platform::IMessage, 8),
                draft("late", "ann@x.com", 2, Platform::IMessage, 9) },
            { recent("imessage-7", "ann@x.com", 10, 7) }, { "imessage-7 +imessage|9" } },
        { "a thread replying into another listed chat of the person keeps to that chat",
            { draft("toSeven", "ann@x.com", 1, Platform::IMessage, 7),
                draft("toEight", "ann@x.com", 2, Platform::IMessage, 8) },
            { recent("imessage-7", "ann@x.com", 10, 7), recent("imessage-8", "ann@x.com", 20, 8) },
            { "imessage-8 +imessage|8", "imessage-7 +imessage|7" } },
        { "duplicate message keys: first recent wins", { draft("d", "ann@x.com", 1) },
            { recent("first", "Ann@x.com", 10), recent("second", "ann@x.com", 20) },
            { "first +imessage|ann@x.com" } },
        { "platforms never match", { draft("d", "ann@x.com", 1, Platform::WhatsApp) },
            { recent("imessage-5", "ann@x.com", 10, 5) },
            { "imessage-5", "draft-whatsapp|ann@x.com +whatsapp|ann@x.com" } },
        { "sibling key", { draft("d", "x@y.com", 1, Platform::IMessage, 3) }, { folded },
            { "imessage-1 +imessage|3" } },
        { "sibling handle", { draft("d", "SECOND@x.com", 1) }, { folded },
            { "imessage-1 +imessage|second@x.com" } },
        { "two recents share a handle key and both carry the thread", { draft("d", "ann@x.com", 1) },
            { recent("imessage-1", "ann@x.com", 20, 1), recent("imessage-2", "ann@x.com", 10, 2) },
            { "imessage-1 +imessage|ann@x.com", "imessage-2 +imessage|ann@x.com" } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowIds(mergeAllTime(DraftThread::group(c.drafts), c.recents)), c.rows) << c.name;
}

// The composer's autosave draft replies into the person's chat; a client's draft for the same
// person is addressed by handle alone. The person keeps one row, which holds both drafts, oldest
// first, under the chat's thread; another person's draft keeps its own row.
TEST(ConversationDraftMerge, APersonsDraftsOnTwoThreadsShareThePersonsRow)
{
    // The autosave draft is keyed by chat 7 and the client draft by handle, so group makes two
    // threads for one person. Chat 7 matches by key, and the other thread joins through the same
    // handle.
    const QList<Draft> drafts = { draft("client", "+12125550100", 30),
        draft("autosave", "+12125550100", 5, Platform::IMessage, 7), draft("other", "bob@x.com", 1) };
    const QList<MessageConversation> rows
        = mergeAllTime(DraftThread::group(drafts), { recent("imessage-7", "+12125550100", 60, 7) });
    ASSERT_EQ(rowIds(rows),
        (QStringList { "imessage-7 +imessage|7", "draft-imessage|bob@x.com +imessage|bob@x.com" }));
    QStringList ids;
    for (const Draft &d : rows.at(0).draftThread->drafts)
        ids.append(d.id);
    // The joined drafts are ordered by staging time, 5 before 30, although the client draft comes
    // first in the input.
    EXPECT_EQ(ids, (QStringList { "autosave", "client" }));
    EXPECT_EQ(rows.at(0).draftThread->draftCount(), 2);
}

// A folded row carries the drafts of every chat folded into it: a thread keyed to another of
// its siblings is never lost behind the covered key, and never makes the person a second row.
TEST(ConversationDraftMerge, ThreadOfASecondSiblingIsNeverLost)
{
    RecentComposeThread folded = recent("imessage-1", "lead@x.com", 50, 1);
    folded.consolidatedSiblings
        = { recent("imessage-2", "second@x.com", 40, 2), recent("imessage-3", "third@x.com", 30, 3) };
    const QList<Draft> drafts = { draft("toSecond", "second@x.com", 10, Platform::IMessage, 2),
        draft("toThird", "third@x.com", 20, Platform::IMessage, 3) };
    // Reads the carried thread without checking that there is one, so the row ids are asserted
    // before it is called.
    const auto carried = [](const MessageConversation &row) {
        QStringList ids;
        for (const Draft &d : row.draftThread->drafts)
            ids.append(d.id);
        return ids;
    };

    // The lead has no thread of its own, so the siblings are tried in order. The second chat's
    // thread gives the row its id, and the third chat's thread joins by handle instead of getting
    // a row of its own.
    const QList<MessageConversation> rows = mergeAllTime(DraftThread::group(drafts), { folded });
    ASSERT_EQ(rowIds(rows), (QStringList { "imessage-1 +imessage|2" }));
    EXPECT_EQ(carried(rows.at(0)), (QStringList { "toSecond", "toThird" }));

    // The lead's own thread takes the row; both sibling threads ride on it.
    const QList<Draft> three
        = drafts + QList<Draft> { draft("toLead", "lead@x.com", 5, Platform::IMessage, 1) };
    // The same input plus a draft for chat 1: the lead is tried first, so the row's thread id
    // changes to imessage|1. toLead is also the oldest (5) and comes first in the list.
    const QList<MessageConversation> all = mergeAllTime(DraftThread::group(three), { folded });
    ASSERT_EQ(rowIds(all), (QStringList { "imessage-1 +imessage|1" }));
    EXPECT_EQ(carried(all.at(0)), (QStringList { "toLead", "toSecond", "toThird" }));
}

TEST(ConversationDraftMerge, DraftOnlyRowFieldsAndSortOrder)
{
    // The chat id 77 goes into the thread key and from there into the row id, while the handle and
    // title still come from the draft. A draft-only row is not marked as a group even for a handle
    // ending in @g.us.
    Draft group = draft("g", "120363@g.us", 5, Platform::WhatsApp, 77);
    group.to_handle_name = QStringLiteral("Team");
    group.sent_at = stamp(500); // not consulted for the row's date
    const MessageConversation row
        = MessageConversation::draftOnlyRow(DraftThread::group({ group }).constFirst());
    EXPECT_EQ(row.recent.id, "draft-whatsapp|77");
    EXPECT_EQ(row.recent.platform, Platform::WhatsApp);
    EXPECT_EQ(row.recent.handle, "120363@g.us");
    EXPECT_EQ(row.recent.title, "Team");
    EXPECT_EQ(row.recent.subtitle, "");
    EXPECT_EQ(row.recent.threadID, 77);
    EXPECT_EQ(row.recent.lastMessageDate, at(5));
    EXPECT_EQ(row.recent.unreadCount, 0);
    EXPECT_FALSE(row.recent.isGroup);
    EXPECT_FALSE(row.recent.chatGUID);
    EXPECT_FALSE(row.recent.serviceName);
    EXPECT_EQ(row.recent.lastMessagePreview, "");
    EXPECT_FALSE(row.recent.lastMessageFromMe);
    EXPECT_TRUE(row.recent.consolidatedSiblings.isEmpty());

    // Newest first; equal dates by title ignoring case; an undated draft row sorts last.
    RecentComposeThread bob = recent("bob", "b@x.com", 10);
    bob.title = "Bob";
    RecentComposeThread alice = recent("alice", "a@x.com", 10);
    alice.title = "alice";
    RecentComposeThread alice2 = recent("ALICE", "a2@x.com", 10);
    alice2.title = "ALICE";
    const QList<MessageConversation> rows = mergeAllTime(
        DraftThread::group({ draft("undated", "u@x.com", std::nullopt), draft("n", "n@x.com", 11) }),
        { bob, alice, alice2 });
    EXPECT_EQ(rowIds(rows),
        (QStringList { "draft-imessage|n@x.com +imessage|n@x.com", "alice", "ALICE", "bob",
            "draft-imessage|u@x.com +imessage|u@x.com" }));
}

namespace {

// The merge written the plain way: linear scans in place of indexes, an insertion sort.
QList<MessageConversation> referenceMerge(const QList<DraftThread> &threads,
    const QList<RecentComposeThread> &recents, const std::optional<QDateTime> &cutoff)
{
    // The handle comes from the newest draft, because a thread keyed by chat id can hold drafts
    // addressed to different handles.
    const auto handleKeyOf = [](const DraftThread &t) {
        return toString(t.platform) + "|" + t.newestDraft().to_handle.toLower();
    };
    // Looks for a thread key match over all threads before it considers handles; one loop testing
    // both would let an earlier handle match win over a later exact one.
    const auto find = [&](const RecentComposeThread &r) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < threads.size(); ++i) {
            if (DraftThread::threadKey(threads.at(i).newestDraft()) == MessageConversation::messageKey(r))
                return i;
        }
        std::optional<qsizetype> best;
        for (qsizetype i = 0; i < threads.size(); ++i) {
            if (handleKeyOf(threads.at(i)) != MessageConversation::handleKey(r))
                continue;
            // The strict comparison keeps the earlier thread when two have the same date.
            if (!best
                || DraftThread::draftSortDate(threads.at(i).newestDraft())
                    > DraftThread::draftSortDate(threads.at(*best).newestDraft()))
                best = i;
        }
        return best;
    };

    // Collected before the main loop because a chat further down the list counts too: a draft
    // replying into chat 8 must not ride on chat 7 just because chat 7 comes first. Only the
    // recents' own keys go in, not those of their siblings, so threads of folded chats can still
    // ride on the folded row.
    QSet<QString> listedKeys;
    for (const RecentComposeThread &r : recents) {
        if (!cutoff || (r.lastMessageDate && *r.lastMessageDate >= *cutoff))
            listedKeys.insert(MessageConversation::messageKey(r));
    }
    QList<MessageConversation> rows;
    QStringList keys;
    QList<qsizetype> attached;
    for (const RecentComposeThread &r : recents) {
        if (cutoff && (!r.lastMessageDate || *r.lastMessageDate < *cutoff))
            continue;
        // Checked after the cutoff, so a recent that is too old does not use up the key and hide a
        // later one that is still in range.
        if (keys.contains(MessageConversation::messageKey(r)))
            continue;
        keys.append(MessageConversation::messageKey(r));
        std::optional<qsizetype> hit = find(r);
        // The lead is tried first, then the siblings in stored order, and the search stops at the
        // first hit.
        for (const RecentComposeThread &s : r.consolidatedSiblings) {
            if (hit)
                break;
            hit = find(s);
        }
        if (!hit) {
            rows.append({ r, std::nullopt });
            continue;
        }
        // The hit is not checked against earlier rows, so two recents with the same handle can
        // both carry one thread. Threads that merely ride along are checked, and join one row
        // only.
        attached.append(*hit);
        // The person's other threads on the row's handle keys, unless they reply into a listed
        // chat or ride already.
        QList<qsizetype> others;
        // The lead's handle is scanned before those of the siblings, which fixes the order in
        // which further threads are found.
        QList<RecentComposeThread> chats { r };
        chats.append(r.consolidatedSiblings);
        for (const RecentComposeThread &chat : chats) {
            for (qsizetype i = 0; i < threads.size(); ++i) {
                if (i == *hit || attached.contains(i) || others.contains(i)
                    || handleKeyOf(threads.at(i)) != MessageConversation::handleKey(chat)
                    || listedKeys.contains(DraftThread::threadKey(threads.at(i).newestDraft())))
                    continue;
                others.append(i);
            }
        }
        attached.append(others);
        if (others.isEmpty()) {
            rows.append({ r, threads.at(*hit) });
            continue;
        }
        // The row's own thread goes in first, and the stable sort keeps its drafts ahead of the
        // others where the sort keys are equal. Sorting is needed because ofSortedDrafts takes the
        // drafts in the order given and reads the newest from the end.
        QList<Draft> joined;
        for (const qsizetype i : QList<qsizetype> { *hit } + others)
            for (const Draft &d : threads.at(i).drafts)
                joined.append(d);
        std::stable_sort(joined.begin(), joined.end(), [](const Draft &a, const Draft &b) {
            return DraftThread::draftSortKey(a) < DraftThread::draftSortKey(b);
        });
        DraftList list;
        for (const Draft &d : joined)
            list.append(d);
        rows.append({ r, DraftThread::ofSortedDrafts(threads.at(*hit).id, list) });
    }
    // Threads that found no recent become rows of their own. They are added after the conversation
    // rows, which decides their place if date and title are equal.
    for (qsizetype i = 0; i < threads.size(); ++i) {
        if (!attached.contains(i))
            rows.append(MessageConversation::draftOnlyRow(threads.at(i)));
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Newest first, then title ignoring case. Titles such as Alice and alice compare as equal, so
    // neither comes before the other and input order decides.
    const auto before = [&](const MessageConversation &a, const MessageConversation &b) {
        if (lastMessageSortKey(a.recent) != lastMessageSortKey(b.recent))
            return lastMessageSortKey(a.recent) > lastMessageSortKey(b.recent);
        return collator.compare(a.recent.title, b.recent.title) < 0;
    };
    QList<MessageConversation> sorted;
    for (const MessageConversation &row : rows) {
        // Each row starts at the end and moves up only while it strictly precedes its neighbour,
        // so equal rows keep their order. A sort that is not stable would give other results than
        // merge on ties.
        qsizetype at = sorted.size();
        while (at > 0 && before(row, sorted.at(at - 1)))
            --at;
        sorted.insert(at, row);
    }
    return sorted;
}

} // namespace

TEST(ConversationDraftMerge, RandomInputsMatchTheReferenceAndListEveryThread)
{
    std::mt19937 random(20260301);
    // Returns 0 to n - 1, so n has to be at least 1.
    const auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    // Few handles, two of them differing only in case, make shared handles and handle matches
    // frequent.
    const QStringList handles
        = { "ann@x.com", "ANN@x.com", "bob@x.com", "+15551230001", "carl@x.com", "Dee@X.com" };
    const QStringList titles = { "alice", "Alice", "bob", "Carl", "dee" };
    // One date in six is missing and the rest fall on minutes 0 to 7, so ties are common among
    // drafts, recents and the cutoff.
    const auto maybeMinute
        = [&]() -> std::optional<int> { return pick(6) == 0 ? std::nullopt : std::optional(pick(8)); };
    const auto maybeChat
        = [&]() -> std::optional<qint64> { return pick(2) ? std::nullopt : std::optional<qint64>(pick(5)); };
    const auto platform = [&] { return pick(4) == 0 ? Platform::WhatsApp : Platform::IMessage; };

    for (int round = 0; round < 400; ++round) {
        QList<Draft> drafts;
        // The index serves as draft id and is unique within a round; the search for carried
        // threads below relies on that.
        for (int i = 0, n = pick(8); i < n; ++i)
            drafts.append(draft(QString::number(i), handles.at(pick(handles.size())), maybeMinute(),
                platform(), maybeChat()));
        QList<RecentComposeThread> recents;
        for (int i = 0, n = pick(7); i < n; ++i) {
            const Platform p = platform();
            // Only iMessage recents get a chat id here, while WhatsApp drafts may have one, which
            // also yields drafts whose chat id matches no recent.
            RecentComposeThread r = recent(QStringLiteral("r%1").arg(i), handles.at(pick(handles.size())),
                maybeMinute(), p == Platform::IMessage ? maybeChat() : std::nullopt, p);
            r.title = titles.at(pick(titles.size()));
            for (int s = 0, m = pick(3); s < m; ++s)
                r.consolidatedSiblings.append(
                    recent(QStringLiteral("r%1s%2").arg(i).arg(s), handles.at(pick(handles.size())),
                        maybeMinute(), p == Platform::IMessage ? maybeChat() : std::nullopt, p));
            recents.append(r);
        }
        // Half of the rounds have no cutoff; the others use minutes 0 to 7, the range of the
        // dates, so it falls between recents or exactly on one.
        const std::optional<QDateTime> cutoff = pick(2) ? std::nullopt : std::optional(at(pick(8)));
        const QList<DraftThread> threads = DraftThread::group(drafts);
        const QList<MessageConversation> rows
            = MessageConversation::merge(MessageLookback::AllTime, threads, recents, cutoff);

        // Whole rows are compared, so joined drafts, ids, dates and the order of ties must all
        // agree.
        ASSERT_EQ(rows, referenceMerge(threads, recents, cutoff)) << "round " << round;

        // Every thread rides on a conversation row, or has exactly one row of its own (and then
        // rides on nothing else).
        for (const DraftThread &t : threads) {
            int carriers = 0;
            int ownRows = 0;
            for (const MessageConversation &row : rows) {
                // A thread that rides along loses its id in the joined thread, so it is found by
                // the id of its first draft instead.
                const bool rides = row.draftThread
                    && std::any_of(row.draftThread->drafts.begin(), row.draftThread->drafts.end(),
                        [&](const Draft &d) { return d.id == t.drafts.at(0).id; });
                // The prefix "draft-" marks a draft-only row. The recents made above have ids
                // starting with "r", so the two kinds cannot be confused.
                if (rides)
                    ++(row.id().startsWith("draft-") ? ownRows : carriers);
            }
            EXPECT_TRUE((carriers > 0 && ownRows == 0) || (carriers == 0 && ownRows == 1))
                << "round " << round << " thread " << qPrintable(t.id);
        }
        // Sorted: dates never rise; within a date, titles never fall (ignoring case).
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const qint64 a = lastMessageSortKey(rows.at(i - 1).recent);
            const qint64 b = lastMessageSortKey(rows.at(i).recent);
            ASSERT_GE(a, b);
            // Titles are compared only within one date. Equality is allowed, since titles that
            // differ only in case may follow each other in either order.
            if (a == b) {
                ASSERT_LE(collator.compare(rows.at(i - 1).recent.title, rows.at(i).recent.title), 0);
            }
        }
    }
}
