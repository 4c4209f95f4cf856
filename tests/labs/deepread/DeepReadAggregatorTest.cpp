/*
 * Checks how raw messages are turned into reply times, waiting threads, writing styles and a
 * capped sample. Most tests build a few messages relative to a fixed present, run them through one
 * helper and compare the resulting numbers at the edge of a rule. Lengths and chat numbers are
 * often chosen so that an entry can be recognised again in the sample. Weekday and hour depend on
 * the calendar handed in, which is UTC unless a test passes another.
 */
#include "labs/deepread/DeepReadAggregator.h"

#include "DeepReadFixture.h"
#include "support/ScopedEnv.h"

#include <ctime>

namespace zarvo {
namespace {

using namespace drtest;

const LocalCalendar kUtc(QTimeZone::utc(), Qt::Monday);

// Fixes the present and the 365-day window, so a test varies only the messages and, where it
// matters, the calendar.
DeepReadStats aggregate(const QList<DeepReadRawMessage> &messages, const LocalCalendar &calendar = kUtc)
{
    return DeepReadAggregator::aggregate(messages, kNow, calendar, 365);
}

// The other person writes, then the user answers after `gap`.
QList<DeepReadRawMessage> exchange(qint64 chat, const QDateTime &asked, qint64 gapMs, int replyChars = 5)
{
    return { message(chat, asked, false), message(chat, asked.addMSecs(gapMs), true, replyChars) };
}

TEST(DeepReadAggregator, NoMessagesGiveZeroesAndNoPercentiles)
{
    const DeepReadStats stats = aggregate({});
    EXPECT_EQ(stats, DeepReadStats {});
    EXPECT_EQ(stats.windowDays, 365);
    // Without replies the median is absent, not zero; zero is a real value for an answer within
    // half a minute.
    EXPECT_FALSE(stats.ghosting.medianReplyMinutes);
    EXPECT_TRUE(stats.sample.isEmpty());
}

TEST(DeepReadAggregator, ReplyLatencyBoundaries)
{
    struct Case {
        const char *name;
        qint64 gapMs;
        std::optional<int> minutes; // measured and attached, or not
    };
    // Gaps are rounded to whole minutes: 90 s is 1.5 and gives 2, 29 s gives 0. Seven days are 7 ×
    // 1440 = 10080 minutes, the longest gap that still counts as a reply.
    const Case cases[] = {
        { "seven days exactly", 10080LL * 60'000, 10080 },
        { "a minute more", 10081LL * 60'000, std::nullopt },
        { "ninety seconds rounds up", 90'000, 2 },
        { "twenty-nine seconds rounds down", 29'000, 0 },
        { "thirty seconds rounds half away from zero", 30'000, 1 },
    };
    for (const Case &c : cases) {
        // Starting 20000 minutes back leaves room for the longest gap, 10081 minutes, to end
        // before the present.
        const DeepReadStats stats = aggregate(exchange(7, minutesAgo(20000), c.gapMs));
        EXPECT_EQ(stats.ghosting.medianReplyMinutes, c.minutes) << c.name;
        ASSERT_EQ(stats.sample.size(), 2) << c.name;
        // The other person's message never carries a reply time; it belongs to the user's answer.
        EXPECT_FALSE(stats.sample[0].replyMinutes) << c.name;
        EXPECT_EQ(stats.sample[1].replyMinutes, c.minutes) << c.name;
    }
}

TEST(DeepReadAggregator, RepliesOverADayAreCountedStrictly)
{
    QList<DeepReadRawMessage> messages = exchange(1, minutesAgo(5000), 1440LL * 60'000);
    messages += exchange(2, minutesAgo(5000), 1441LL * 60'000);
    const DeepReadStats stats = aggregate(messages);
    // Exactly 1440 minutes is not over a day but 1441 is, so one reply in two gives 50.
    EXPECT_EQ(stats.ghosting.pctRepliesOver24h, 50);
    EXPECT_EQ(stats.ghosting.medianReplyMinutes, 1441); // index round(0.5) = 1
    EXPECT_EQ(stats.ghosting.p90ReplyMinutes, 1441);
}

TEST(DeepReadAggregator, OnlyTheFirstOfTheUsersMessagesInARowIsAReply)
{
    // The gaps are 100 − 90 = 10 and 70 − 65 = 5 minutes. The message at 80 follows the user's
    // own, so it answers nothing and gets no time.
    const DeepReadStats stats = aggregate({ message(1, minutesAgo(100), false),
        message(1, minutesAgo(90), true), message(1, minutesAgo(80), true), message(1, minutesAgo(70), false),
        message(1, minutesAgo(65), true) });
    ASSERT_EQ(stats.sample.size(), 5);
    EXPECT_EQ(stats.sample[1].replyMinutes, 10);
    EXPECT_FALSE(stats.sample[2].replyMinutes);
    EXPECT_EQ(stats.sample[4].replyMinutes, 5);
    EXPECT_EQ(stats.ghosting.medianReplyMinutes, 10); // [5, 10]: index round(0.5) = 1
}

TEST(DeepReadAggregator, HangingThreadsNeedMoreThanThreeDays)
{
    const QDateTime threeDays = kNow.addDays(-3);
    // The last message of a chat decides who is waited for. Chat 4 ends with the user's own
    // message, and its empty text still counts, so it joins chat 3 in awaiting their reply.
    const DeepReadStats stats = aggregate({
        message(1, threeDays, false), // exactly three days: not hanging
        message(2, threeDays.addSecs(-1), false), // theirs, a second older: awaits my reply
        message(3, threeDays.addSecs(-1), true), // mine: awaits theirs
        message(4, threeDays.addSecs(-5), false),
        message(4, threeDays.addSecs(-1), true, 0), // mine, empty text
    });
    EXPECT_EQ(stats.ghosting.threadsSampled, 4);
    EXPECT_EQ(stats.ghosting.threadsAwaitingMyReply, 1);
    EXPECT_EQ(stats.ghosting.threadsAwaitingTheirReply, 2);
}

TEST(DeepReadAggregator, EmptyTextsCountEverywhereButInTheStyles)
{
    const DeepReadStats stats = aggregate(exchange(1, minutesAgo(30), 60'000, 0));
    EXPECT_EQ(stats.totalMessages, 2);
    EXPECT_EQ(stats.ghosting.medianReplyMinutes, 1);
    // The user's only message has no characters, so the style stays at its defaults although the
    // message counts in the total and as a reply.
    EXPECT_EQ(stats.outboundOverall, DeepReadStats::Style {});
    EXPECT_EQ(stats.sample[1].chars, 0);
}

TEST(DeepReadAggregator, PercentilesAndStyles)
{
    // The index is the fraction times the last index, rounded: 0.5 × 3 = 1.5 gives 2, the value 3,
    // and 0.9 × 3 = 2.7 gives 3, the value 4. An empty list has no percentile.
    EXPECT_EQ(DeepReadAggregator::percentile({ 1, 2, 3, 4 }, 0.5), 3);
    EXPECT_EQ(DeepReadAggregator::percentile({ 1, 2, 3, 4 }, 0.9), 4);
    EXPECT_EQ(DeepReadAggregator::percentile({ 8 }, 0.9), 8);
    EXPECT_FALSE(DeepReadAggregator::percentile({}, 0.5));

    QList<DeepReadRawMessage> sent;
    // Lengths 4, 14 and 24 give 14. Two of three start in lower case (67 %), one ends with a
    // period (33 %) and all have an emoji (100 %).
    for (int i = 0; i < 3; ++i) {
        DeepReadRawMessage m = message(1, minutesAgo(100 - i), true, 4 + i * 10);
        m.lowercaseStart = i < 2;
        m.endsPeriod = i == 0;
        m.hasEmoji = true;
        sent.append(m);
    }
    sent.append(message(1, minutesAgo(10), false, 99)); // the other person's: not a style
    const DeepReadStats::Style style = aggregate(sent).outboundOverall;
    EXPECT_EQ(style, (DeepReadStats::Style { 3, 14, 67, 33, 0, 0, 100 }));
}

TEST(DeepReadAggregator, WorkHoursAreWeekdaysNineToSixInTheLocalZoneAcrossDaylightSaving)
{
    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(newYork.isValid());
    const LocalCalendar calendar(newYork, Qt::Sunday);
    // Builds the instant from New York wall time but hands it over in UTC, so the aggregator has
    // to convert it back. Friday 17:59 is 22:59 UTC on 6 March and 21:59 UTC on 13 March.
    auto local = [&](int year, int month, int day, int hour, int minute) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), newYork).toUTC();
    };
    struct Case {
        const char *name;
        QDateTime at;
        bool work;
        // Numbered from 1 for Sunday to 7 for Saturday, as the cases below show.
        int weekday;
        int hour;
    };
    // Clocks go forward on Sunday 8 March 2026: the Fridays around it are in -05:00 and -04:00.
    const Case cases[] = {
        { "Friday 17:59 in winter time", local(2026, 3, 6, 17, 59), true, 6, 17 },
        { "Friday 18:00 in winter time", local(2026, 3, 6, 18, 0), false, 6, 18 },
        { "Friday 17:59 in summer time", local(2026, 3, 13, 17, 59), true, 6, 17 },
        { "Friday 18:00 in summer time", local(2026, 3, 13, 18, 0), false, 6, 18 },
        { "Saturday 10:00", local(2026, 3, 14, 10, 0), false, 7, 10 },
        { "Monday 08:59", local(2026, 3, 9, 8, 59), false, 2, 8 },
        { "Monday 09:00", local(2026, 3, 9, 9, 0), true, 2, 9 },
        { "Sunday 12:00", local(2026, 3, 8, 12, 0), false, 1, 12 },
    };
    for (const Case &c : cases) {
        const DeepReadStats stats = aggregate({ message(1, c.at, true) }, calendar);
        // The single message must fall into exactly one of the two groups, so both counts are
        // checked.
        EXPECT_EQ(stats.outboundWorkHours.messageCount, c.work ? 1 : 0) << c.name;
        EXPECT_EQ(stats.outboundOffHours.messageCount, c.work ? 0 : 1) << c.name;
        ASSERT_EQ(stats.sample.size(), 1) << c.name;
        EXPECT_EQ(stats.sample[0].weekday, c.weekday) << c.name;
        EXPECT_EQ(stats.sample[0].hour, c.hour) << c.name;
    }

    // The user's calendar follows TZ.
    {
        // The inner block ends the override before the last tzset, which must run after it to make
        // the C library read TZ again.
        const ScopedEnv tz("TZ", "America/New_York");
        ::tzset();
        const DeepReadStats current
            = aggregate({ message(1, local(2026, 3, 13, 17, 59), true) }, LocalCalendar::current());
        EXPECT_EQ(current.sample[0].hour, 17);
        EXPECT_EQ(current.outboundWorkHours.messageCount, 1);
    }
    ::tzset();
}

TEST(DeepReadAggregator, SampleOf121KeepsTheFirstAndLastAndNamesChatsByFirstMessage)
{
    QList<DeepReadRawMessage> messages;
    // Given chat by chat, as the scanner delivers them; chat 9 holds the earliest message.
    for (int i = 0; i < 60; ++i)
        messages.append(message(5, minutesAgo(1000 - 2 * i), i % 2 == 0, i));
    // The two chats interleave: chat 5 runs from 1000 to 882 minutes ago and chat 9 from 1001 to
    // 881. Chat 9 therefore holds both the first and the last message, with lengths 100 and 160,
    // although it is given second.
    for (int i = 0; i < 61; ++i)
        messages.append(message(9, minutesAgo(1001 - 2 * i), i % 2 == 0, 100 + i));
    const DeepReadStats stats = aggregate(messages);
    EXPECT_EQ(stats.totalMessages, 121);
    ASSERT_EQ(stats.sample.size(), 120);
    EXPECT_EQ(stats.sample.first().contact, "c1");
    EXPECT_EQ(stats.sample.first().chars, 100);
    EXPECT_EQ(stats.sample[1].contact, "c2");
    EXPECT_EQ(stats.sample.last().chars, 160);
    EXPECT_EQ(stats.ghosting.threadsSampled, 2);

    // Picks are spread evenly from the first to the last index. For 121 messages the step is 120 /
    // 119, so pick 59 is still 59 (59.496) and pick 60 jumps to 61, leaving out index 60.
    const QList<qsizetype> kept = DeepReadAggregator::sampleIndexes(121);
    EXPECT_EQ(kept.first(), 0);
    EXPECT_EQ(kept.last(), 120);
    EXPECT_EQ(kept[60], 61); // round(120 / 119 × 60) = round(60.504)
    // At the limit of 120 nothing is dropped; beyond it the sample stays at 120.
    EXPECT_EQ(DeepReadAggregator::sampleIndexes(120).size(), 120);
    EXPECT_EQ(DeepReadAggregator::sampleIndexes(1000).size(), 120);
}

TEST(DeepReadAggregator, EqualInstantsKeepTheScannersOrder)
{
    const QDateTime at = minutesAgo(50);
    // Chat 3 is given first and must become c1 despite its higher number, so messages with equal
    // times may not be reordered by the sort.
    const DeepReadStats stats = aggregate({ message(3, at, false, 1), message(2, at, false, 2) });
    ASSERT_EQ(stats.sample.size(), 2);
    EXPECT_EQ(stats.sample[0].contact, "c1");
    EXPECT_EQ(stats.sample[0].chars, 1);
    EXPECT_EQ(stats.sample[1].contact, "c2");
}

} // namespace
} // namespace zarvo
