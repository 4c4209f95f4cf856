/*
 * Checks which cached transcripts are kept and which conversations are loaded ahead, using
 * hand-built caches and a fixed clock. Both policies are called as plain functions with the time
 * passed in, so nothing here waits or starts a load. The two share one age limit: an entry 600
 * seconds old still counts and one of 601 does not.
 */
#include "ViewStateFixtures.h"
#include "viewstate/MessageCachePruningPolicy.h"
#include "viewstate/ThreadPreloadPolicy.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using testing::conversation;
using testing::messages;
using testing::startTime;

// Ages count back from startTime(), so a negative one puts the entry in the future. Storing and
// last access get the same time, which leaves the sequence as the only difference between entries
// of equal age.
ThreadMessageCacheEntry entryStored(qint64 secondsAgo, int messageCount = 1,
    std::optional<QDateTime> lastMessageDate = startTime(), quint64 sequence = 0)
{
    ThreadMessageCacheEntry entry;
    entry.messages = messages(messageCount);
    entry.lastMessageDate = lastMessageDate;
    entry.cachedAt = startTime().addSecs(-secondsAgo);
    entry.lastAccessedAt = entry.cachedAt;
    entry.useSequence = sequence;
    return entry;
}

// Lists come out in the cache's own order, which the expectations take as alphabetical; they show
// which entries survive, not their rank.
QStringList keys(const ThreadMessageCache &cache)
{
    QStringList ids;
    for (const auto &[id, entry] : cache)
        ids.append(id);
    return ids;
}

QStringList ids(const QList<MessageConversation> &rows)
{
    QStringList out;
    for (const MessageConversation &row : rows)
        out.append(row.id());
    return out;
}

TEST(MessageCachePruningPolicy, DropsEntriesOlderThanTenMinutesAndKeepsTheMostRecentlyStored)
{
    const QDateTime now = startTime();
    ThreadMessageCache cache {
        { "fresh", entryStored(0) },
        { "edge", entryStored(600) },
        { "old", entryStored(601) },
        // Stored in the future (the clock was set back): still fresh.
        { "ahead", entryStored(-30) },
    };
    EXPECT_EQ(
        keys(MessageCachePruningPolicy::pruned(cache, now, 16)), (QStringList { "ahead", "edge", "fresh" }));

    struct Case {
        const char *name;
        int maxEntries;
        QStringList kept;
    };
    // Most recently stored first: ahead (-30 s), fresh (0 s), edge (600 s).
    for (const Case &c : { Case { "room for all", 3, { "ahead", "edge", "fresh" } },
             Case { "one too many", 2, { "ahead", "fresh" } }, Case { "one", 1, { "ahead" } },
             Case { "none", 0, {} }, Case { "below zero counts as none", -5, {} } }) {
        EXPECT_EQ(keys(MessageCachePruningPolicy::pruned(cache, now, c.maxEntries)), c.kept) << c.name;
    }
}

TEST(MessageCachePruningPolicy, EntriesUsedAtTheSameInstantAreOrderedByOrderOfUse)
{
    // The clock reads in milliseconds, so a burst of uses shares one time; the later use wins.
    ThreadMessageCache cache {
        { "a", entryStored(5, 1, startTime(), 3) },
        { "b", entryStored(5, 1, startTime(), 1) },
        { "c", entryStored(5, 1, startTime(), 2) },
    };
    // Sequences are a=3, c=2, b=1, so with room for two it is b that goes, although it comes
    // before c by name.
    EXPECT_EQ(keys(MessageCachePruningPolicy::pruned(cache, startTime(), 2)), (QStringList { "a", "c" }));
}

TEST(ThreadPreloadPolicy, TakesMissingOrStaleConversationsAmongTheFirstOnesInListOrder)
{
    const QDateTime now = startTime();
    const QDateTime later = now.addSecs(5);
    // The first argument is the age and the third the newest message date known when the entry was
    // stored. A fresh entry still becomes stale when that date differs from the list's, including
    // when only one side has a date.
    ThreadMessageCache cache {
        { "fresh", entryStored(10) },
        { "freshNoDates", entryStored(10, 1, std::nullopt) },
        { "moved", entryStored(10) },
        { "gainedDate", entryStored(10, 1, std::nullopt) },
        { "lostDate", entryStored(10) },
        { "emptyWhatsApp", entryStored(10, 0) },
        { "emptyIMessage", entryStored(10, 0) },
        { "edge", entryStored(600) },
        { "old", entryStored(601) },
        { "loading", entryStored(601) },
    };
    const QList<MessageConversation> list {
        conversation("fresh"),
        conversation("freshNoDates", std::nullopt),
        conversation("missing"),
        conversation("moved", later),
        conversation("gainedDate", now),
        conversation("lostDate", std::nullopt),
        conversation("emptyWhatsApp", now, Platform::WhatsApp),
        conversation("emptyIMessage"),
        conversation("edge"),
        conversation("old"),
        conversation("loading"),
        conversation("missingToo"),
    };
    // "loading" is too old and "missing" has no entry, so both would be picked if they were not
    // already being loaded.
    const QSet<QString> inFlight { "loading", "missing" };

    // Both empty entries are fresh and carry the list's date, yet only the WhatsApp one is taken
    // again: an empty transcript is accepted as an answer for iMessage but not for WhatsApp.
    EXPECT_EQ(ids(ThreadPreloadPolicy::candidates(list, cache, inFlight, now, 100)),
        (QStringList { "moved", "gainedDate", "lostDate", "emptyWhatsApp", "old", "missingToo" }));
    // Only the first ones are looked at, however many of them are skipped.
    EXPECT_EQ(ids(ThreadPreloadPolicy::candidates(list, cache, inFlight, now, 8)),
        (QStringList { "moved", "gainedDate", "lostDate", "emptyWhatsApp" }));
    // The first three rows are "fresh", "freshNoDates" and "missing"; with nothing in flight the
    // last one now qualifies.
    EXPECT_EQ(ids(ThreadPreloadPolicy::candidates(list, cache, {}, now, 3)), (QStringList { "missing" }));
    for (int limit : { 0, -1, -100 })
        EXPECT_TRUE(ThreadPreloadPolicy::candidates(list, cache, {}, now, limit).isEmpty()) << limit;
    EXPECT_TRUE(ThreadPreloadPolicy::candidates({}, cache, {}, now, 8).isEmpty());
}

} // namespace
} // namespace zarvo
