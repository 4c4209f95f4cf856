/*
 * Checks how the next run of an automation is worked out from its cadence, interval, weekdays and
 * anchor. The fixture pins the zone and provides two calendars that differ in the first day of the
 * week. Times go in through at() and come out through local() as text with weekday and zone, so a
 * wrong day or offset shows at once. The table covers nextFutureRun() case by case; the later
 * tests cover its limits on catching up and the single step of nextRun().
 */
#include "automations/AutomationRecurrence.h"

#include "automations/MessageAutomation.h"
#include "core/LocalCalendar.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {

// Schedules run in the user's zone: New York here, whose clocks go forward on 8 March 2026.
class AutomationRecurrenceTest : public ::testing::Test {
protected:
    // Declared before the calendars because members are built in order, and the zone has to be set
    // when they are.
    ScopedEnv tz { "TZ", "America/New_York" };
    // Weeks start on Sunday here and on Monday in the British calendar. That matters only where
    // whole weeks are counted, as in the biweekly cases.
    const LocalCalendar us = LocalCalendar::forLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const LocalCalendar gb = LocalCalendar::forLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));

    QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) const
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), us.zone());
    }
    // Ends with the zone's short name, so 09:00 EST and 09:00 EDT do not compare as equal.
    QString local(const QDateTime &when) const
    {
        return us.toLocal(when).toString(QStringLiteral("ddd yyyy-MM-dd HH:mm:ss.zzz t"));
    }
    // Fills in only what the schedule depends on. Leaving out the interval or weekdays keeps them
    // absent, which is not the same as passing 1 or an empty list.
    static MessageAutomation automation(AutomationCadence cadence, std::optional<qint64> interval,
        std::optional<QList<qint64>> weekdays, const QDateTime &due, std::optional<QDateTime> anchor = std::nullopt)
    {
        MessageAutomation a;
        a.id = QStringLiteral("a1");
        a.cadence = cadence;
        a.recurrenceInterval = interval;
        a.weekdays = std::move(weekdays);
        a.nextRunAt = MessageAutomation::formatISO(due);
        if (anchor)
            a.recurrenceAnchorAt = MessageAutomation::formatISO(*anchor);
        return a;
    }
};

} // namespace

TEST_F(AutomationRecurrenceTest, WorkedExamples)
{
    const QDateTime jan5 = at(2026, 1, 5, 9, 0);
    // The time after is the run just made and the start of the stepping; now is when the question
    // is asked. The two differ when a run was made late.
    struct Case {
        const char *name;
        MessageAutomation automation;
        QDateTime after;
        QDateTime now;
        const LocalCalendar *calendar;
        const char *expected;
    };
    // Weekdays count from 1 for Sunday to 7 for Saturday. Anchored on Monday 5 January, a biweekly
    // Sunday and Monday gives the 18th if weeks start on Sunday, since the 11th opens an off week,
    // but the 11th if they start on Monday, since it closes the same week. Days and months step by
    // local clock time, so 09:00 stays 09:00 across the change, and 02:30, which does not exist on
    // 8 March, becomes 03:00. Months step from the last run: 31 January gives 28 February, then 28
    // March.
    const Case cases[] = {
        { "weekly Mon+Thu, made 20 s late", automation(AutomationCadence::weekly, 1, QList<qint64> { 2, 5 }, jan5), jan5,
            at(2026, 1, 5, 9, 0, 20), &us, "Thu 2026-01-08 09:00:00.000 EST" },
        { "biweekly Monday", automation(AutomationCadence::biweekly, std::nullopt, QList<qint64> { 2 }, jan5, jan5), jan5,
            at(2026, 1, 5, 9, 0, 20), &us, "Mon 2026-01-19 09:00:00.000 EST" },
        { "biweekly Monday, the 19 January run made on the 28th",
            automation(AutomationCadence::biweekly, std::nullopt, QList<qint64> { 2 }, at(2026, 1, 19, 9, 0), jan5),
            at(2026, 1, 19, 9, 0), at(2026, 1, 28, 10, 0), &us, "Mon 2026-02-02 09:00:00.000 EST" },
        { "biweekly Sun+Mon, weeks from Sunday",
            automation(AutomationCadence::biweekly, std::nullopt, QList<qint64> { 1, 2 }, jan5, jan5), jan5,
            at(2026, 1, 5, 9, 0, 20), &us, "Sun 2026-01-18 09:00:00.000 EST" },
        { "biweekly Sun+Mon, weeks from Monday",
            automation(AutomationCadence::biweekly, std::nullopt, QList<qint64> { 1, 2 }, jan5, jan5), jan5,
            at(2026, 1, 5, 9, 0, 20), &gb, "Sun 2026-01-11 09:00:00.000 EST" },
        { "every 3 days", automation(AutomationCadence::daily, 3, std::nullopt, at(2026, 3, 1, 9, 0)),
            at(2026, 3, 1, 9, 0), at(2026, 3, 1, 9, 1), &us, "Wed 2026-03-04 09:00:00.000 EST" },
        { "every 3 days across the change", automation(AutomationCadence::daily, 3, std::nullopt, at(2026, 3, 7, 9, 0)),
            at(2026, 3, 7, 9, 0), at(2026, 3, 7, 9, 1), &us, "Tue 2026-03-10 09:00:00.000 EDT" },
        { "weekly across the change", automation(AutomationCadence::weekly, 1, QList<qint64> { 7 }, at(2026, 3, 7, 9, 0)),
            at(2026, 3, 7, 9, 0), at(2026, 3, 7, 9, 1), &us, "Sat 2026-03-14 09:00:00.000 EDT" },
        { "daily into the gap", automation(AutomationCadence::daily, 1, std::nullopt, at(2026, 3, 7, 2, 30)),
            at(2026, 3, 7, 2, 30), at(2026, 3, 7, 2, 31), &us, "Sun 2026-03-08 03:00:00.000 EDT" },
        { "monthly from 31 January", automation(AutomationCadence::monthly, 1, std::nullopt, at(2026, 1, 31, 9, 0)),
            at(2026, 1, 31, 9, 0), at(2026, 1, 31, 9, 1), &us, "Sat 2026-02-28 09:00:00.000 EST" },
        { "monthly stays shortened", automation(AutomationCadence::monthly, 1, std::nullopt, at(2026, 2, 28, 9, 0)),
            at(2026, 2, 28, 9, 0), at(2026, 2, 28, 9, 1), &us, "Sat 2026-03-28 09:00:00.000 EDT" },
        { "quarterly every 2", automation(AutomationCadence::quarterly, 2, std::nullopt, at(2026, 1, 15, 9, 0)),
            at(2026, 1, 15, 9, 0), at(2026, 1, 15, 9, 1), &us, "Wed 2026-07-15 09:00:00.000 EDT" },
        { "yearly from 29 February", automation(AutomationCadence::yearly, 1, std::nullopt, at(2028, 2, 29, 9, 0)),
            at(2028, 2, 29, 9, 0), at(2028, 2, 29, 9, 1), &us, "Wed 2029-02-28 09:00:00.000 EST" },
        { "daily, not run for nine days", automation(AutomationCadence::daily, 1, std::nullopt, at(2026, 1, 1, 9, 0)),
            at(2026, 1, 1, 9, 0), at(2026, 1, 10, 12, 0), &us, "Sun 2026-01-11 09:00:00.000 EST" },
        { "daily at now", automation(AutomationCadence::daily, 1, std::nullopt, at(2026, 1, 1, 9, 0)), at(2026, 1, 1, 9, 0),
            at(2026, 1, 1, 9, 0), &us, "Fri 2026-01-02 09:00:00.000 EST" },
        { "a step landing exactly on now is stepped again",
            automation(AutomationCadence::daily, 1, std::nullopt, at(2026, 1, 1, 9, 0)), at(2026, 1, 1, 9, 0),
            at(2026, 1, 2, 9, 0), &us, "Sat 2026-01-03 09:00:00.000 EST" },
        { "weekly with no valid weekday runs on the day of the last run",
            automation(AutomationCadence::weekly, 1, QList<qint64> { 0, 8 }, at(2026, 1, 7, 9, 0)), at(2026, 1, 7, 9, 0),
            at(2026, 1, 7, 9, 1), &us, "Wed 2026-01-14 09:00:00.000 EST" },
        { "weekly keeps milliseconds", automation(AutomationCadence::weekly, 1, QList<qint64> { 2 }, at(2026, 1, 5, 9, 0, 0, 250)),
            at(2026, 1, 5, 9, 0, 0, 250), at(2026, 1, 5, 9, 1), &us, "Mon 2026-01-12 09:00:00.250 EST" },
    };
    for (const Case &c : cases) {
        // The result has to lie after now, not at it: a daily step from 1 January that lands
        // exactly on now, 2 January 09:00, goes on to 3 January.
        const QDateTime next = AutomationRecurrence::nextFutureRun(c.automation, c.after, c.now, *c.calendar);
        EXPECT_EQ(local(next), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(AutomationRecurrenceTest, CatchUpStopsAfterThirtySixSteps)
{
    const QDateTime now = at(2026, 6, 1, 12, 0);
    // A hundred daily runs behind at 09:00, with now at noon, so the first future run is the 101st
    // step.
    const QDateTime due = us.addDays(at(2026, 6, 1, 9, 0), -100).value();
    const MessageAutomation a = automation(AutomationCadence::daily, 1, std::nullopt, due);
    const QDateTime first = AutomationRecurrence::nextFutureRun(a, due, now, us);
    // One step plus 36 more of catching up makes 37 days, which still leaves the result in the
    // past.
    EXPECT_EQ(us.daysBetween(due, first), 37);
    EXPECT_LE(first, now);
    // Starting from the last result, the next call goes on to day 74. The third would reach day
    // 111 but stops at the first run after now, day 101, which is 2 June.
    const QDateTime second = AutomationRecurrence::nextFutureRun(a, first, now.addSecs(60), us);
    EXPECT_EQ(us.daysBetween(first, second), 37);
    const QDateTime third = AutomationRecurrence::nextFutureRun(a, second, now.addSecs(120), us);
    EXPECT_EQ(local(third), "Tue 2026-06-02 09:00:00.000 EDT");

    // A weekly step of 52 whose previous run lies far back finds no week in 420 days.
    const QDateTime old = at(2024, 1, 1, 9, 0);
    // The 420 days counted from January 2024 end in February 2025, well before now.
    const MessageAutomation rare = automation(AutomationCadence::weekly, 52, QList<qint64> { 2 }, old, at(2020, 1, 6, 9, 0));
    const QDateTime next = AutomationRecurrence::nextFutureRun(rare, old, now, us);
    // What comes back is one plain step of 52 weeks, 52 times 7 days, and so again a time in the
    // past.
    EXPECT_EQ(us.daysBetween(old, next), 364);
}

// nextRun() takes one step from a time without looking at now, at an interval or at chosen
// weekdays.
TEST_F(AutomationRecurrenceTest, OneStepNeverReturnsItsStart)
{
    const QDateTime start = at(2026, 1, 31, 9, 0);
    EXPECT_EQ(local(AutomationRecurrence::nextRun(AutomationCadence::weekly, start, us)), "Sat 2026-02-07 09:00:00.000 EST");
    EXPECT_EQ(local(AutomationRecurrence::nextRun(AutomationCadence::biweekly, start, us)), "Sat 2026-02-14 09:00:00.000 EST");
    // Three months from 31 January would be 31 April, so the day is shortened to the 30th. The
    // clock time stays 09:00 though the zone is now on summer time.
    EXPECT_EQ(local(AutomationRecurrence::nextRun(AutomationCadence::quarterly, start, us)), "Thu 2026-04-30 09:00:00.000 EDT");
}
