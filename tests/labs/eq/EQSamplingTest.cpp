/*
 * Pins down which messages of a long thread are picked for a report. evenlySample() spreads a
 * fixed count over a list, while sampleForReport() keeps a solid head and tail and thins out the
 * middle. Ids in thread(n) run from 1 to n, so an expected id is its list index plus one. The last
 * test covers what follows the picking: repeated ids are dropped and the rest is ordered by date.
 */
#include "labs/eq/EQScanner.h"

#include "EQFixture.h"

#include <QSet>
#include <algorithm>

namespace zarvo {
namespace {

using namespace eqtest;

TEST(EQSampling, EvenlySampleKeepsBothEndsAndSpreadsTheRest)
{
    struct Case {
        int n;
        int count;
        QList<qint64> ids;
    };
    // For 10 and 4 the step is (10 - 1) / (4 - 1) = 3, so indexes 0, 3, 6, 9 give ids 1, 4, 7, 10.
    // A count of 1 has no step and takes the middle, index 5. A count of zero or less gives an
    // empty list, and one above the size gives the whole list.
    const Case cases[] = {
        { 10, 4, { 1, 4, 7, 10 } },
        { 10, 1, { 6 } },
        { 10, 0, {} },
        { 10, -3, {} },
        { 0, 4, {} },
        { 3, 3, { 1, 2, 3 } },
        { 3, 7, { 1, 2, 3 } },
        { 5, 2, { 1, 5 } },
        { 6, 3, { 1, 4, 6 } }, // step 2.5: index 2.5 rounds away from zero to 3
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(EQScanner::evenlySample(thread(c.n), c.count)), c.ids) << c.n << " / " << c.count;
}

TEST(EQSampling, ThreadsUpToTheMaximumGoWholeLongerOnesKeepHeadMiddleAndTail)
{
    EXPECT_EQ(EQScanner::sampleForReport(thread(80), 80), thread(80));
    EXPECT_EQ(EQScanner::sampleForReport(thread(81), 80).size(), 80);

    struct Case {
        int n;
        int maxCount;
        int head;
        int tail;
    };
    // For 100 and 80, ids 1 to 12 and 61 to 100 are kept whole, which leaves 80 - 12 - 40 = 28
    // places for the 48 ids from 13 to 60.
    const Case cases[] = {
        { 100, 80, 12, 40 },
        { 81, 80, 12, 40 },
        { 300, 220, 31, 73 },
        { 1000, 260, 36, 86 },
    };
    for (const Case &c : cases) {
        const QList<EQMessage> sample = EQScanner::sampleForReport(thread(c.n), c.maxCount);
        ASSERT_EQ(sample.size(), c.maxCount) << c.n;
        const QList<qint64> ids = idsOf(sample);
        for (int i = 0; i < c.head; ++i)
            EXPECT_EQ(ids[i], i + 1);
        for (int i = 0; i < c.tail; ++i)
            EXPECT_EQ(ids[c.maxCount - c.tail + i], c.n - c.tail + i + 1);
        // The middle keeps both of its own ends, so it joins the head and the tail without a gap:
        // for 100 and 80 it starts at 13 and ends at 60.
        const QList<qint64> middle = ids.mid(c.head, c.maxCount - c.head - c.tail);
        EXPECT_EQ(middle.first(), c.head + 1) << c.n;
        EXPECT_EQ(middle.last(), c.n - c.tail) << c.n;
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
    }
}

TEST(EQSampling, RepeatedIdsAreDroppedAndTheSampleIsOrderedByDateStably)
{
    // A short thread under a small maximum: head and tail overlap, the overlap counts once.
    const QList<EQMessage> overlap = EQScanner::sampleForReport(thread(50), 49);
    // The outcome is 50 messages for a maximum of 49: when head and tail together cover the
    // thread, nothing is cut to fit.
    EXPECT_EQ(idsOf(overlap), idsOf(thread(50)));

    QList<EQMessage> messages = thread(100);
    messages[99].sentAt = messages[0].sentAt.addSecs(-60); // the newest row is dated first
    messages[1].sentAt = messages[0].sentAt; // equal dates keep their order
    // Picking goes by list position and sorting comes afterwards. Id 100 is picked as part of the
    // tail and then moves to the front by its date, while ids 1 and 2 share a date and stay in
    // list order.
    const QList<qint64> ids = idsOf(EQScanner::sampleForReport(messages, 80));
    ASSERT_EQ(ids.size(), 80);
    EXPECT_EQ(ids.mid(0, 3), QList<qint64>({ 100, 1, 2 }));
}

} // namespace
} // namespace zarvo
