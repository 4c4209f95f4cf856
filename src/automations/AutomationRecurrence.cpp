/*
 * Works out when an automation is next due, from its cadence, the last due date and a calendar
 * supplied by the caller. Weekly and biweekly automations go from nextFutureRun to nextWeeklyRun,
 * which scans day by day for a matching weekday; the other cadences advance with nextRun plus
 * addRepeats until the date passes now or the step limit is reached. Where the calendar yields no
 * date, a fixed number of seconds is added instead.
 */
#include "automations/AutomationRecurrence.h"

#include "automations/MessageAutomation.h"
#include "core/LocalCalendar.h"

#include <QSet>
#include <algorithm>

namespace zarvo::AutomationRecurrence {

namespace {

enum class Unit { day, month, year };

struct Step {
    Unit unit;
    int amount;
};

Step stepOf(AutomationCadence cadence)
{
    switch (cadence) {
    case AutomationCadence::daily:
        return { Unit::day, 1 };
    case AutomationCadence::weekly:
        return { Unit::day, 7 };
    case AutomationCadence::biweekly:
        return { Unit::day, 14 };
    case AutomationCadence::monthly:
        return { Unit::month, 1 };
    case AutomationCadence::quarterly:
        return { Unit::month, 3 };
    case AutomationCadence::yearly:
        return { Unit::year, 1 };
    }
    return { Unit::day, 1 };
}

std::optional<QDateTime> add(const LocalCalendar &calendar, const QDateTime &when, Unit unit, int amount)
{
    switch (unit) {
    case Unit::day:
        return calendar.addDays(when, amount);
    case Unit::month:
        return calendar.addMonths(when, amount);
    case Unit::year:
        return calendar.addYears(when, amount);
    }
    return std::nullopt;
}

// The further (n - 1) cadence amounts of an every-n schedule, in one addition; unchanged when the
// calendar gives no date.
QDateTime addRepeats(const LocalCalendar &calendar, const QDateTime &next, AutomationCadence cadence, int n)
{
    if (n <= 1)
        return next;
    const Step step = stepOf(cadence);
    // nextRun has already taken the first step, so n - 1 remain: quarterly with n = 2 adds 3 * 1 =
    // 3 months here, 6 in all.
    return add(calendar, next, step.unit, step.amount * (n - 1)).value_or(next);
}

} // namespace

QDateTime nextRun(AutomationCadence cadence, const QDateTime &after, const LocalCalendar &calendar)
{
    const Step step = stepOf(cadence);
    // A date equal to the start counts as no date, because the catch-up loop relies on each step
    // moving.
    if (const auto next = add(calendar, after, step.unit, step.amount); next && *next != after)
        return *next;
    return after.addSecs(86400);
}

QDateTime nextFutureRun(
    const MessageAutomation &automation, const QDateTime &after, const QDateTime &now, const LocalCalendar &calendar)
{
    const int n = automation.effectiveInterval();
    // The stored anchor wins if it parses, then nextRunAt, then the run date itself.
    QDateTime anchor = after;
    if (const auto parsed = automation.recurrenceAnchorAt ? MessageAutomation::parseISO(*automation.recurrenceAnchorAt)
                                                          : std::nullopt)
        anchor = *parsed;
    else if (const auto due = MessageAutomation::parseISO(automation.nextRunAt))
        anchor = *due;

    if (automation.cadence == AutomationCadence::weekly)
        return nextWeeklyRun(after, now, calendar, n, automation.normalizedWeekdays(), anchor);
    // An interval of 1 would match every week in the scan, so biweekly is raised to at least 2.
    if (automation.cadence == AutomationCadence::biweekly)
        return nextWeeklyRun(after, now, calendar, std::max(n, 2), automation.normalizedWeekdays(), anchor);

    // Daily with n = 1, due Monday 09:00, now Thursday 10:00: this gives Tuesday, and three loop
    // passes lead to Friday 09:00.
    QDateTime next = addRepeats(calendar, nextRun(automation.cadence, after, calendar), automation.cadence, n);
    for (int i = 0; i < kMaxCatchUpSteps && next <= now; ++i)
        next = addRepeats(calendar, nextRun(automation.cadence, next, calendar), automation.cadence, n);
    return next;
}

QDateTime nextWeeklyRun(const QDateTime &after, const QDateTime &now, const LocalCalendar &calendar, int interval,
    const QList<int> &weekdays, const QDateTime &anchor)
{
    // Days outside 1 to 7 are dropped; if none remain, the weekday of the last run stands in, so
    // the scan has something to match.
    QSet<int> allowed;
    for (const int day : weekdays) {
        if (day >= 1 && day <= 7)
            allowed.insert(day);
    }
    if (allowed.isEmpty())
        allowed.insert(calendar.weekday(after));
    const QTime timeOfDay = calendar.localTime(after);
    const QDate anchorWeek = calendar.weekStart(calendar.localDate(anchor));
    const QDateTime floor = std::max(after, now);
    const int step = std::max(interval, 1);

    // The scan starts on the day of the last run itself; the strict comparison with floor keeps
    // that same run from being returned again.
    QDate day = calendar.localDate(after);
    for (int i = 0; i < kWeeklyScanDays; ++i, day = day.addDays(1)) {
        if (!allowed.contains(LocalCalendar::weekdayNumber(day)))
            continue;
        // Whole weeks from the anchor's week: with step 2, weeks 0, 2 and 4 pass, 1 and 3 are
        // skipped, and negative values lie before the anchor.
        const qint64 weeks = anchorWeek.daysTo(calendar.weekStart(day)) / 7;
        if (weeks < 0 || weeks % step != 0)
            continue;
        const auto candidate = calendar.dateTime(day, timeOfDay);
        if (candidate && *candidate > floor)
            return *candidate;
    }
    if (const auto fallback = calendar.addDays(after, 7LL * step))
        return *fallback;
    return after.addSecs(qint64(step) * 604800);
}

} // namespace zarvo::AutomationRecurrence
