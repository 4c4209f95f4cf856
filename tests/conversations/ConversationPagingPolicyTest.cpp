/*
 * Tests the list rules behind paging on threads built in memory: where the next page starts, how
 * candidates become a page, and how a page is joined to rows already on screen. assemblePage sorts
 * newest first, puts dateless rows last and cuts only between different dates. Its result goes
 * either to appendingPage, which leaves loaded rows untouched, or to refreshedThreads, which lets
 * fresh rows win and sorts again. Fixed cases pin down the edges, and a seeded random test checks
 * the same rules on lists with repeated ids and dates.
 */
#include "conversations/ConversationPagingPolicy.h"
#include "ThreadFixtures.h"

#include <gtest/gtest.h>

#include <QSet>
#include <random>

using namespace zarvo;
using namespace zarvo::testing;
namespace Paging = zarvo::ConversationPagingPolicy;

TEST(ConversationPaging, NextCursorIsEarliestOwnDate)
{
    EXPECT_FALSE(Paging::nextCursor({}).has_value());
    EXPECT_FALSE(Paging::nextCursor({ thread("a", std::nullopt), thread("b", std::nullopt) }).has_value());

    RecentComposeThread folded = thread("a", 600);
    // The sibling at 10 is older than the rest but does not count: of the own dates 600, 300 and
    // 900 the earliest is 300.
    folded.consolidatedSiblings = { thread("old-sibling", 10) };
    EXPECT_EQ(Paging::nextCursor({ folded, thread("b", std::nullopt), thread("c", 300), thread("d", 900) }),
        at(300));
}

TEST(ConversationPaging, AssemblePageCases)
{
    // hasMore is true as soon as the candidates number at least the page size, so an exact fit of
    // 2 reports more, and so does a page size of zero. In the shared instant case the sorted dates
    // are 600, 540, 540, 480; a page of 2 would end between the two rows at 540, so c is added and
    // d stays out.
    const struct {
        const char *name;
        QList<RecentComposeThread> candidates;
        qsizetype pageSize;
        QStringList expectedPage;
        bool expectedHasMore;
    } cases[] = {
        { "fewer than a page", { thread("a", 60), thread("b", 120) }, 3, { "b", "a" }, false },
        { "exactly a page", { thread("a", 60), thread("b", 120) }, 2, { "b", "a" }, true },
        { "shared instant extends the page",
            { thread("d", 480), thread("b", 540), thread("a", 600), thread("c", 540) }, 2, { "a", "b", "c" },
            true },
        { "dateless last row is not extended",
            { thread("a", std::nullopt), thread("b", 60), thread("c", std::nullopt) }, 2, { "b", "a" },
            true },
        { "equal dates keep input order",
            { thread("z", 60), thread("y", 60), thread("x", 60), thread("w", 30) }, 1, { "z", "y", "x" },
            true },
        { "dateless rows last in input order",
            { thread("n1", std::nullopt), thread("a", 5), thread("n2", std::nullopt) }, 5,
            { "a", "n1", "n2" }, false },
        { "empty candidates", {}, 120, {}, false },
        { "page size zero", { thread("a", 60) }, 0, {}, true },
        { "negative page size counts as zero", { thread("a", 60), thread("b", 30) }, -5, {}, true },
    };
    for (const auto &c : cases) {
        const ConversationPage result = Paging::assemblePage(c.candidates, c.pageSize);
        EXPECT_EQ(ids(result.page), c.expectedPage) << c.name;
        EXPECT_EQ(result.hasMore, c.expectedHasMore) << c.name;
    }
}

TEST(ConversationPaging, AppendingPageAddsOnlyNewRowsAfterLoaded)
{
    const QList<RecentComposeThread> loaded = { thread("a", 600), thread("b", 500) };
    RecentComposeThread freshA = thread("a", 700);
    const QList<RecentComposeThread> page = { thread("c", 400), freshA, thread("d", 450), thread("c", 10) };
    const QList<RecentComposeThread> joined = Paging::appendingPage(page, loaded);
    // d at 450 follows c at 400: new rows keep the order of the page and are not sorted in.
    EXPECT_EQ(ids(joined), (QStringList { "a", "b", "c", "d" }));
    // Loaded rows stay as they were; the first copy of a repeated page row wins.
    EXPECT_EQ(joined[0].lastMessageDate, at(600));
    EXPECT_EQ(joined[2].lastMessageDate, at(400));
}

TEST(ConversationPaging, RefreshedThreadsReplaceMovedRowAndKeepOlderPages)
{
    // tie stands after old although it is newer, so the result is right only if the joined list is
    // sorted.
    const QList<RecentComposeThread> previous
        = { thread("a", 600), thread("b", 500), thread("c", 400), thread("old", 100), thread("tie", 500) };
    // c moves from 400 to 900. Its previous copy must go, or the row would show up twice.
    RecentComposeThread movedC = thread("c", 900);
    movedC.unreadCount = 4;
    const QList<RecentComposeThread> fresh = { movedC, thread("a", 600), thread("fresh-tie", 500) };
    const QList<RecentComposeThread> joined = Paging::refreshedThreads(fresh, previous);
    // Fresh rows come before previous rows of the same instant.
    EXPECT_EQ(ids(joined), (QStringList { "c", "a", "fresh-tie", "b", "tie", "old" }));
    EXPECT_EQ(joined[0].unreadCount, 4);
    EXPECT_EQ(ids(Paging::refreshedThreads(fresh, {})), (QStringList { "c", "a", "fresh-tie" }));
}

namespace {

// Random lists with repeated ids, repeated dates and missing dates.
QList<RecentComposeThread> randomThreads(std::mt19937 &rng, int maxCount)
{
    std::uniform_int_distribution<int> count(0, maxCount);
    // With 61 possible ids and 41 possible times, lists of up to 30 rows often repeat both.
    std::uniform_int_distribution<int> idPick(0, 60);
    std::uniform_int_distribution<int> minute(0, 40);
    std::bernoulli_distribution dateless(0.15);
    QList<RecentComposeThread> out;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        RecentComposeThread t = thread(QStringLiteral("t%1").arg(idPick(rng)), minute(rng) * 15);
        if (dateless(rng))
            t.lastMessageDate.reset();
        out.append(t);
    }
    return out;
}

// Equal neighbours pass, so this checks the order by date but not the order of rows within one
// instant.
bool isInPagingOrder(const QList<RecentComposeThread> &threads)
{
    for (qsizetype i = 1; i < threads.size(); ++i) {
        if (lastMessageSortKey(threads[i - 1]) < lastMessageSortKey(threads[i]))
            return false;
    }
    return true;
}

bool hasUniqueIds(const QList<RecentComposeThread> &threads)
{
    QSet<QString> seen;
    for (const RecentComposeThread &t : threads) {
        if (seen.contains(t.id))
            return false;
        seen.insert(t.id);
    }
    return true;
}

} // namespace

TEST(ConversationPaging, RandomListsKeepOrderSizesAndIdentity)
{
    // A fixed seed repeats the same rounds on each run with the same standard library, so the
    // round number in a failure message is enough to find the case again.
    std::mt19937 rng(20260301);
    std::uniform_int_distribution<int> pageSizes(-2, 12);
    for (int round = 0; round < 400; ++round) {
        const QList<RecentComposeThread> candidates = randomThreads(rng, 30);
        const qsizetype pageSize = pageSizes(rng);
        const ConversationPage page = Paging::assemblePage(candidates, pageSize);
        // A negative page size counts as zero, so the size comparisons below use the clamped
        // value.
        const qsizetype size = std::max<qsizetype>(pageSize, 0);

        ASSERT_TRUE(isInPagingOrder(page.page)) << round;
        ASSERT_EQ(page.hasMore, candidates.size() >= size) << round;
        ASSERT_GE(page.page.size(), std::min(size, candidates.size())) << round;
        // Anything beyond the page size shares the instant of the row at the page size.
        for (qsizetype i = size; i < page.page.size(); ++i)
            ASSERT_EQ(lastMessageSortKey(page.page[i]), lastMessageSortKey(page.page[size - 1])) << round;
        // The page is a prefix of the stable sort of the candidates, cut between instants.
        QList<RecentComposeThread> sorted = candidates;
        Paging::sortInPagingOrder(sorted);
        ASSERT_EQ(page.page, sorted.first(page.page.size())) << round;
        // The row after the cut must have another date, or the next page's cursor, which excludes
        // its own instant, would skip it.
        if (page.page.size() > size && page.page.size() < sorted.size()) {
            ASSERT_NE(lastMessageSortKey(sorted[page.page.size()]), lastMessageSortKey(page.page.last()))
                << round;
        }

        // Joining pages never duplicates an id and never loses one.
        const QList<RecentComposeThread> loaded = Paging::appendingPage(randomThreads(rng, 20), {});
        // Appending to an empty list also drops repeated ids, which turns the random rows into a
        // usable loaded list.
        ASSERT_TRUE(hasUniqueIds(loaded)) << round;
        const QList<RecentComposeThread> appended = Paging::appendingPage(page.page, loaded);
        ASSERT_TRUE(hasUniqueIds(appended)) << round;
        ASSERT_EQ(appended.first(loaded.size()), loaded) << round;

        const QList<RecentComposeThread> refreshed = Paging::refreshedThreads(page.page, loaded);
        ASSERT_TRUE(isInPagingOrder(refreshed)) << round;
        QSet<QString> expectedIds;
        for (const auto &t : loaded)
            expectedIds.insert(t.id);
        for (const auto &t : page.page)
            expectedIds.insert(t.id);
        const QStringList refreshedIds = ids(refreshed);
        ASSERT_EQ(QSet<QString>(refreshedIds.begin(), refreshedIds.end()), expectedIds) << round;
        // assemblePage keeps repeated ids from its candidates, as the prefix check above requires,
        // so unique ids can be demanded of the refreshed list only when the page already had them.
        if (hasUniqueIds(page.page)) {
            ASSERT_TRUE(hasUniqueIds(refreshed)) << round;
        }
    }
}
