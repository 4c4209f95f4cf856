/*
 * Checks calendar arithmetic that follows the wall clock of a time zone and not elapsed hours.
 * Dates are built with at in New York or London, passed through a LocalCalendar made from a zone
 * and a first weekday, and mostly compared as text made by local. The dates are chosen around
 * clock changes, month ends and week starts, where adding fixed numbers of hours or days would go
 * wrong.
 */
#include "core/LocalCalendar.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

const QTimeZone kNewYork("America/New_York");
const QTimeZone kLondon("Europe/London");

QDateTime at(const QTimeZone &zone, int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), zone);
}

// Gives the time in the calendar's own zone with milliseconds and zone abbreviation, so a
// comparison also catches a right clock time with the wrong offset. An empty result becomes "none"
// and fails the comparison without being dereferenced.
QString local(const LocalCalendar &calendar, const std::optional<QDateTime> &when)
{
    if (!when)
        return QStringLiteral("none");
    return calendar.toLocal(*when).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz t"));
}

} // namespace

// New York: clocks go from 02:00 to 03:00 on 8 March 2026 and from 02:00 back to 01:00 on
// 1 November 2026.
TEST(LocalCalendarTest, AdditionsKeepTheWallClockTimeAcrossChanges)
{
    const LocalCalendar calendar(kNewYork, Qt::Sunday);
    struct Case {
        const char *name;
        std::optional<QDateTime> result;
        QString expected;
    };
    const QDateTime nine = at(kNewYork, 2026, 3, 7, 9, 0);
    // From 09:00 EST on 7 March to 09:00 EDT on 8 March is 23 hours, so adding 24 would give
    // 10:00. Over the autumn change the same step takes 25 hours. A target of 02:30 on 8 March
    // doesn't exist and becomes 03:00, not 03:30; adding two days skips that date and keeps 02:30.
    const Case cases[] = {
        { "a day over spring forward", calendar.addDays(nine, 1), "2026-03-08 09:00:00.000 EDT" },
        { "a week over spring forward", calendar.addDays(nine, 7), "2026-03-14 09:00:00.000 EDT" },
        { "a day back over it", calendar.addDays(at(kNewYork, 2026, 3, 8, 9, 0), -1), "2026-03-07 09:00:00.000 EST" },
        { "a day over fall back", calendar.addDays(at(kNewYork, 2026, 10, 31, 9, 0), 1),
            "2026-11-01 09:00:00.000 EST" },
        { "a month over spring forward", calendar.addMonths(at(kNewYork, 2026, 2, 15, 9, 0), 1),
            "2026-03-15 09:00:00.000 EDT" },
        { "milliseconds are kept", calendar.addDays(at(kNewYork, 2026, 3, 7, 9, 0, 0, 250), 1),
            "2026-03-08 09:00:00.250 EDT" },
        { "into the gap gives its end", calendar.addDays(at(kNewYork, 2026, 3, 7, 2, 30), 1),
            "2026-03-08 03:00:00.000 EDT" },
        { "out of the gap's day again", calendar.addDays(at(kNewYork, 2026, 3, 7, 2, 30), 2),
            "2026-03-09 02:30:00.000 EDT" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(local(calendar, c.result), c.expected) << c.name;
}

TEST(LocalCalendarTest, MonthAndYearAdditionsClampToTheMonthEnd)
{
    const LocalCalendar calendar(kLondon, Qt::Monday);
    struct Case {
        const char *name;
        std::optional<QDateTime> result;
        QString expected;
    };
    const QDateTime jan31 = at(kLondon, 2026, 1, 31, 9, 0);
    // The day is clamped once, in the target month. 31 January plus 3 months is 30 April; stepping
    // month by month would pass through 28 February and end on 28 April. Likewise 29 February
    // survives a jump of 4 years because 2032 is a leap year too.
    const Case cases[] = {
        { "31 January + 1 month", calendar.addMonths(jan31, 1), "2026-02-28 09:00:00.000 GMT" },
        { "31 January + 1 month, leap year", calendar.addMonths(at(kLondon, 2028, 1, 31, 9, 0), 1),
            "2028-02-29 09:00:00.000 GMT" },
        { "31 January + 3 months, no wrap into May", calendar.addMonths(jan31, 3), "2026-04-30 09:00:00.000 BST" },
        { "29 February + 1 year", calendar.addYears(at(kLondon, 2028, 2, 29, 9, 0), 1),
            "2029-02-28 09:00:00.000 GMT" },
        { "29 February + 4 years", calendar.addYears(at(kLondon, 2028, 2, 29, 9, 0), 4),
            "2032-02-29 09:00:00.000 GMT" },
        { "31 December + 1 month crosses the year", calendar.addMonths(at(kLondon, 2026, 12, 31, 9, 0), 1),
            "2027-01-31 09:00:00.000 GMT" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(local(calendar, c.result), c.expected) << c.name;
}

TEST(LocalCalendarTest, WallClockTimesInAGapGiveTheNextExistingTime)
{
    const LocalCalendar newYork(kNewYork, Qt::Sunday);
    const LocalCalendar london(kLondon, Qt::Monday);
    // 02:00 is the first missing time and 03:00 the first that exists again, so these cases with
    // 01:59:59 fix both edges of the gap.
    EXPECT_EQ(local(newYork, newYork.dateTime(QDate(2026, 3, 8), QTime(2, 30))), "2026-03-08 03:00:00.000 EDT");
    EXPECT_EQ(local(newYork, newYork.dateTime(QDate(2026, 3, 8), QTime(2, 0))), "2026-03-08 03:00:00.000 EDT");
    EXPECT_EQ(local(newYork, newYork.dateTime(QDate(2026, 3, 8), QTime(3, 0))), "2026-03-08 03:00:00.000 EDT");
    EXPECT_EQ(local(newYork, newYork.dateTime(QDate(2026, 3, 8), QTime(1, 59, 59))), "2026-03-08 01:59:59.000 EST");
    // London's gap runs from 01:00 to 02:00, so its end comes from the zone's own rules.
    EXPECT_EQ(local(london, london.dateTime(QDate(2026, 3, 29), QTime(1, 30))), "2026-03-29 02:00:00.000 BST");
    // A time that exists twice gives its first occurrence.
    const auto twice = newYork.dateTime(QDate(2026, 11, 1), QTime(1, 30));
    ASSERT_TRUE(twice);
    // The first 01:30 is still EDT, four hours behind UTC, which makes it 05:30 UTC. The second,
    // in EST, would be 06:30.
    EXPECT_EQ(twice->toUTC(), QDateTime(QDate(2026, 11, 1), QTime(5, 30), QTimeZone::utc()));
    // A date that doesn't exist gives no value; it is not moved into March as a time in a gap is
    // moved forward.
    EXPECT_FALSE(newYork.dateTime(QDate(2026, 2, 30), QTime(9, 0)));
}

TEST(LocalCalendarTest, WeeksBeginWhereTheLocaleBeginsThem)
{
    // Both calendars use the New York zone, so any difference between them comes from the locale
    // alone.
    const LocalCalendar us = LocalCalendar::forLocale(QLocale(QLocale::English, QLocale::UnitedStates), kNewYork);
    const LocalCalendar gb = LocalCalendar::forLocale(QLocale(QLocale::English, QLocale::UnitedKingdom), kNewYork);
    EXPECT_EQ(us.firstDayOfWeek(), Qt::Sunday);
    EXPECT_EQ(gb.firstDayOfWeek(), Qt::Monday);
    // Sunday 11 January 2026, 10:00.
    const QDateTime sunday = at(kNewYork, 2026, 1, 11, 10, 0);
    EXPECT_EQ(local(us, us.startOfWeek(sunday)), "2026-01-11 00:00:00.000 EST");
    // With Monday first, a Sunday is the last day of its week, so the start lies six days back, on
    // the 5th.
    EXPECT_EQ(local(gb, gb.startOfWeek(sunday)), "2026-01-05 00:00:00.000 EST");
    EXPECT_EQ(local(us, us.startOfDay(sunday)), "2026-01-11 00:00:00.000 EST");
    // The week of the spring change is a day's worth of hours shorter; it still counts whole.
    const QDateTime before = *us.startOfWeek(at(kNewYork, 2026, 3, 2, 9, 0));
    // The two starts are 1 and 15 March: 14 dates but only 335 hours. Dividing by 168 hours and
    // dropping the rest would give 1 week instead of 2.
    const QDateTime after = *us.startOfWeek(at(kNewYork, 2026, 3, 16, 9, 0));
    EXPECT_EQ(us.weeksBetween(before, after), 2);
    EXPECT_EQ(us.weeksBetween(after, before), -2);
    EXPECT_EQ(us.weeksBetween(before, at(kNewYork, 2026, 3, 14, 23, 0)), 1);
    // Only one hour passes, but midnight lies between, and days are counted by local date.
    EXPECT_EQ(us.daysBetween(at(kNewYork, 2026, 3, 7, 23, 30), at(kNewYork, 2026, 3, 8, 0, 30)), 1);
}

TEST(LocalCalendarTest, WeekdaysAreNumberedFromSunday)
{
    // The calendar starts its weeks on Monday to show that this setting doesn't shift the numbers:
    // Sunday stays 1 and Saturday 7.
    const LocalCalendar calendar(kNewYork, Qt::Monday);
    // 11 January 2026 is a Sunday; 03:00 UTC on the 11th is still Saturday in New York.
    const int expected[] = { 1, 2, 3, 4, 5, 6, 7 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(calendar.weekday(at(kNewYork, 2026, 1, 11 + i, 12, 0)), expected[i]) << i;
    EXPECT_EQ(calendar.weekday(QDateTime(QDate(2026, 1, 11), QTime(3, 0), QTimeZone::utc())), 7);
    EXPECT_EQ(LocalCalendar::weekdayNumber(Qt::Sunday), 1);
    EXPECT_EQ(LocalCalendar::weekdayNumber(Qt::Saturday), 7);
}

TEST(LocalCalendarTest, MinuteOfDayToTodaysTime)
{
    const LocalCalendar calendar(kNewYork, Qt::Sunday);
    // Noon on the day of the spring change, so the minutes below fall before, inside and after the
    // gap.
    const QDateTime noon = at(kNewYork, 2026, 3, 8, 12, 0);
    // Minute 1320 is read as 22:00 on the clock. Counting 1320 minutes on from midnight would give
    // 23:00, since an hour is skipped that day.
    EXPECT_EQ(local(calendar, calendar.todayAtMinute(noon, 1320)), "2026-03-08 22:00:00.000 EDT");
    EXPECT_EQ(local(calendar, calendar.todayAtMinute(noon, 0)), "2026-03-08 00:00:00.000 EST");
    // Minute 150 is 02:30, inside the gap, and moves to its end as in dateTime.
    EXPECT_EQ(local(calendar, calendar.todayAtMinute(noon, 150)), "2026-03-08 03:00:00.000 EDT");
    // Minutes past 1440 wrap within the same day: 1500 gives 01:00 on the 8th, not on the 9th.
    EXPECT_EQ(local(calendar, calendar.todayAtMinute(noon, 1440 + 60)), "2026-03-08 01:00:00.000 EST");
    // 23 * 60 + 30 is 1410, taken from the clock; only 1350 minutes have passed since midnight.
    EXPECT_EQ(calendar.minuteOfDay(at(kNewYork, 2026, 3, 8, 23, 30)), 1410);
}

TEST(LocalCalendarTest, CurrentFollowsTheTimeZoneVariable)
{
    // Has to be set before current() looks up the zone, and is a named object so that it lasts
    // until the end of the test.
    const ScopedEnv tz("TZ", "America/New_York");
    const LocalCalendar calendar = LocalCalendar::current();
    EXPECT_EQ(calendar.zone().id(), QByteArray("America/New_York"));
    EXPECT_EQ(local(calendar, calendar.addDays(at(kNewYork, 2026, 3, 7, 9, 0), 1)), "2026-03-08 09:00:00.000 EDT");
}
