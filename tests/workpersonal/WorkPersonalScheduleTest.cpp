/*
 * Checks when a weekly work window counts as active. A schedule is a switch, a set of weekdays and
 * two minutes of the day; isActive reads the weekday and minute of an instant in the calendar's
 * zone and compares those. Weekdays run from 1 for Sunday to 7 for Saturday. The tables cover the
 * edges of a window, windows across midnight and days on which the clocks change.
 */
#include "workpersonal/WorkPersonalSchedule.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// A schedule that is switched on. Start and end are minutes since midnight, so 540 is 09:00 and
// 1020 is 17:00.
WorkPersonalSchedule on(QSet<int> days, int start, int end)
{
    return { true, std::move(days), start, end };
}

TEST(WorkPersonalScheduleTest, DefaultIsOffMondayToFridayNineToFive)
{
    const WorkPersonalSchedule schedule = WorkPersonalSchedule::weekdaysDefault();
    EXPECT_FALSE(schedule.isOn);
    EXPECT_EQ(schedule.weekdays, (QSet<int> { 2, 3, 4, 5, 6 }));
    EXPECT_EQ(schedule.startMinutes, 540);
    EXPECT_EQ(schedule.endMinutes, 1020);
}

TEST(WorkPersonalScheduleTest, WindowEdgesWeekdaysAndMidnight)
{
    // 2026-01-05 is a Monday, 2026-01-09 a Friday.
    const LocalCalendar calendar(QTimeZone::utc(), Qt::Sunday);
    // The start belongs to the window and the end does not: 16:59 is minute 1019 and active, 17:00
    // is minute 1020 and not.
    const WorkPersonalSchedule office = on({ 2, 3, 4, 5, 6 }, 540, 1020);
    // The start lies after the end, so the window wraps: 22:00 to midnight and 00:00 to 02:00.
    // Both parts go by the weekday of the instant itself, so this covers early and late Friday,
    // not the night into Saturday.
    const WorkPersonalSchedule lateFriday = on({ 6 }, 1320, 120);
    // An end of 0 means up to midnight: minute 1439 is in, and Monday 00:00 is out.
    const WorkPersonalSchedule lateMonday = on({ 2 }, 1380, 0);
    struct Case {
        const char *name;
        WorkPersonalSchedule schedule;
        QDateTime at;
        bool active;
    };
    // Equal ends make an empty window, not a full day; a full day is written as 0 to 1440.
    const Case cases[] = {
        { "Monday 08:59", office, utc(2026, 1, 5, 8, 59), false },
        { "Monday 09:00", office, utc(2026, 1, 5, 9, 0), true },
        { "Monday 16:59", office, utc(2026, 1, 5, 16, 59), true },
        { "Monday 17:00", office, utc(2026, 1, 5, 17, 0), false },
        { "Saturday 10:00", office, utc(2026, 1, 10, 10, 0), false },
        { "Sunday 10:00", office, utc(2026, 1, 11, 10, 0), false },
        { "Friday 23:30 across midnight", lateFriday, utc(2026, 1, 9, 23, 30), true },
        { "Saturday 01:00 after a Friday night", lateFriday, utc(2026, 1, 10, 1, 0), false },
        { "Friday 01:00", lateFriday, utc(2026, 1, 9, 1, 0), true },
        { "Friday 02:00", lateFriday, utc(2026, 1, 9, 2, 0), false },
        { "up to midnight, 23:59", lateMonday, utc(2026, 1, 5, 23, 59), true },
        { "up to midnight, 00:00 next day", lateMonday, utc(2026, 1, 6, 0, 0), false },
        { "up to midnight, Monday 00:00", lateMonday, utc(2026, 1, 5, 0, 0), false },
        { "equal ends", on({ 1, 2, 3, 4, 5, 6, 7 }, 600, 600), utc(2026, 1, 5, 10, 0), false },
        { "off", WorkPersonalSchedule { false, { 1, 2, 3, 4, 5, 6, 7 }, 0, 1440 }, utc(2026, 1, 5, 10, 0), false },
        { "whole day", on({ 2 }, 0, 1440), utc(2026, 1, 5, 0, 0), true },
        { "invalid instant", office, QDateTime(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.schedule.isActive(c.at, calendar), c.active);
    }
}

TEST(WorkPersonalScheduleTest, ReadsWeekdayAndMinuteInTheCalendarsZoneAcrossClockChanges)
{
    const LocalCalendar newYork(QTimeZone("America/New_York"), Qt::Sunday);
    // 2026-03-08: clocks jump from 02:00 to 03:00; 2026-11-01: they go back from 02:00 to 01:00.
    const WorkPersonalSchedule inTheGap = on({ 1 }, 120, 180);
    // The local hour from 02:00 is missing on 8 March, so a window of just that hour is not active
    // that day. This wider one runs on across the gap: 07:30 UTC is 03:30 local, minute 210.
    const WorkPersonalSchedule aroundTheGap = on({ 1 }, 60, 240);
    // This hour comes twice on 1 November, from 05:00 and from 06:00 UTC. Both count, as only the
    // local minute is compared.
    const WorkPersonalSchedule repeatedHour = on({ 1 }, 60, 120);
    const WorkPersonalSchedule fridayEvening = on({ 6 }, 1260, 1380);
    struct Case {
        const char *name;
        WorkPersonalSchedule schedule;
        QDateTime at;
        bool active;
    };
    const Case cases[] = {
        { "01:59 before the jump", inTheGap, utc(2026, 3, 8, 6, 59), false },
        { "03:00 right after the jump", inTheGap, utc(2026, 3, 8, 7, 0), false },
        { "01:30 standard time", aroundTheGap, utc(2026, 3, 8, 6, 30), true },
        { "03:30 summer time", aroundTheGap, utc(2026, 3, 8, 7, 30), true },
        { "04:00 summer time", aroundTheGap, utc(2026, 3, 8, 8, 0), false },
        { "first 01:30", repeatedHour, utc(2026, 11, 1, 5, 30), true },
        { "second 01:30", repeatedHour, utc(2026, 11, 1, 6, 30), true },
        { "02:00 after the repeat", repeatedHour, utc(2026, 11, 1, 7, 0), false },
        // Saturday 03:00 in UTC is still Friday 22:00 in New York.
        { "local weekday", fridayEvening, utc(2026, 1, 10, 3, 0), true },
        { "local weekday, UTC reading", fridayEvening, utc(2026, 1, 9, 22, 0), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.schedule.isActive(c.at, newYork), c.active);
    }
}

} // namespace
