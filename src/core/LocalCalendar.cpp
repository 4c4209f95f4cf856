/*
 * Converts between instants and wall-clock dates and times in one zone. Methods that compute a new
 * instant take the local date and time, do plain calendar arithmetic on them and pass the result
 * to dateTime(), which alone settles times that a clock change skips or repeats. The other methods
 * read the local date or time through toLocal() and count with that.
 */
#include "core/LocalCalendar.h"

namespace zarvo {

// An invalid zone is replaced by UTC, so the conversions below have a valid zone to work with.
LocalCalendar::LocalCalendar(QTimeZone zone, Qt::DayOfWeek firstDayOfWeek)
    : m_zone(zone.isValid() ? std::move(zone) : QTimeZone::utc())
    , m_firstDay(firstDayOfWeek)
{
}

LocalCalendar LocalCalendar::current()
{
    return forLocale(QLocale());
}

LocalCalendar LocalCalendar::forLocale(const QLocale &locale, QTimeZone zone)
{
    return LocalCalendar(std::move(zone), locale.firstDayOfWeek());
}

QDateTime LocalCalendar::toLocal(const QDateTime &instant) const
{
    return instant.toTimeZone(m_zone);
}

std::optional<QDateTime> LocalCalendar::dateTime(const QDate &date, const QTime &time) const
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime candidate(date, time, m_zone);
    // Comparing the date and time read back shows whether Qt had to move a skipped time; only an
    // unmoved one is accepted here.
    if (candidate.isValid() && candidate.date() == date && candidate.time() == time) {
        // After the clocks went back the same wall-clock time may also have existed before the
        // change: that first occurrence is the one meant.
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData transition = m_zone.previousTransition(candidate);
            if (transition.atUtc.isValid()) {
                const int before = m_zone.offsetFromUtc(transition.atUtc.addSecs(-1));
                const int after = transition.offsetFromUtc;
                if (before > after) {
                    // Clocks going back from 03:00 to 02:00 have before 7200 and after 3600. If
                    // the candidate is the second 02:30, going back 3600 seconds lands on the
                    // first.
                    const QDateTime earlier = candidate.addSecs(-(before - after));
                    const QDateTime shown = earlier.toTimeZone(m_zone);
                    // Most times after a change occurred only once: 12:00 on that day moves to an
                    // instant still after the transition, fails this test, and the candidate
                    // stands.
                    if (earlier < transition.atUtc && shown.date() == date && shown.time() == time)
                        return shown;
                }
            }
        }
        return candidate;
    }

    // The wall-clock time is skipped on this day: the answer is the end of the gap, the instant
    // of the transition whose local time before and after brackets it.
    const QDateTime wall(date, time, QTimeZone::utc());
    // The three days from the previous midnight in UTC cover the whole local day, whatever the
    // zone's offset from UTC.
    const QDateTime from(date.addDays(-1), QTime(0, 0), QTimeZone::utc());
    const QTimeZone::OffsetDataList transitions = m_zone.transitions(from, from.addDays(3));
    for (const QTimeZone::OffsetData &transition : transitions) {
        const int after = transition.offsetFromUtc;
        const int before = m_zone.offsetFromUtc(transition.atUtc.addSecs(-1));
        // Only a change that moves the clocks forward leaves a gap.
        if (after <= before)
            continue;
        // Adding an offset to the UTC instant and reading it as UTC gives the wall clock. A change
        // at 01:00 UTC from 3600 to 7200 gives a gap from 02:00 to 03:00; 02:30 lies inside it,
        // while 03:00 exists and is excluded.
        const QDateTime gapStart = transition.atUtc.addSecs(before).toTimeZone(QTimeZone::utc());
        const QDateTime gapEnd = transition.atUtc.addSecs(after).toTimeZone(QTimeZone::utc());
        const QDateTime gapStartWall(gapStart.date(), gapStart.time(), QTimeZone::utc());
        const QDateTime gapEndWall(gapEnd.date(), gapEnd.time(), QTimeZone::utc());
        if (gapStartWall <= wall && wall < gapEndWall)
            return transition.atUtc.toTimeZone(m_zone);
    }
    if (candidate.isValid())
        return candidate;
    return std::nullopt;
}

std::optional<QDateTime> LocalCalendar::addDays(const QDateTime &instant, qint64 days) const
{
    if (!instant.isValid())
        return std::nullopt;
    const QDateTime local = toLocal(instant);
    // Days are added to the local date, not as 24 hours each: noon to noon across a change to
    // summer time is 23 hours.
    return dateTime(local.date().addDays(days), local.time());
}

std::optional<QDateTime> LocalCalendar::addMonths(const QDateTime &instant, int months) const
{
    if (!instant.isValid())
        return std::nullopt;
    const QDateTime local = toLocal(instant);
    return dateTime(local.date().addMonths(months), local.time());
}

std::optional<QDateTime> LocalCalendar::addYears(const QDateTime &instant, int years) const
{
    if (!instant.isValid())
        return std::nullopt;
    const QDateTime local = toLocal(instant);
    return dateTime(local.date().addYears(years), local.time());
}

std::optional<QDateTime> LocalCalendar::startOfDay(const QDateTime &instant) const
{
    if (!instant.isValid())
        return std::nullopt;
    return dateTime(localDate(instant), QTime(0, 0));
}

QDate LocalCalendar::weekStart(const QDate &date) const
{
    // Adding 7 keeps the remainder from going negative. With weeks starting on Sunday (7), a
    // Wednesday (3) gives (3 - 7 + 7) % 7 = 3 days back.
    const int back = (date.dayOfWeek() - int(m_firstDay) + 7) % 7;
    return date.addDays(-back);
}

std::optional<QDateTime> LocalCalendar::startOfWeek(const QDateTime &instant) const
{
    if (!instant.isValid())
        return std::nullopt;
    return dateTime(weekStart(localDate(instant)), QTime(0, 0));
}

qint64 LocalCalendar::daysBetween(const QDateTime &from, const QDateTime &to) const
{
    // Compares dates only, so 23:00 to 01:00 the next morning counts as one day.
    return localDate(from).daysTo(localDate(to));
}

qint64 LocalCalendar::weeksBetween(const QDateTime &from, const QDateTime &to) const
{
    return daysBetween(from, to) / 7;
}

int LocalCalendar::weekdayNumber(Qt::DayOfWeek day)
{
    // Qt numbers Monday 1 ... Sunday 7.
    return int(day) % 7 + 1;
}

int LocalCalendar::weekdayNumber(const QDate &date)
{
    return weekdayNumber(Qt::DayOfWeek(date.dayOfWeek()));
}

int LocalCalendar::weekday(const QDateTime &instant) const
{
    return weekdayNumber(localDate(instant));
}

QDate LocalCalendar::localDate(const QDateTime &instant) const
{
    return toLocal(instant).date();
}

QTime LocalCalendar::localTime(const QDateTime &instant) const
{
    return toLocal(instant).time();
}

std::optional<QDateTime> LocalCalendar::todayAtMinute(const QDateTime &now, int minuteOfDay) const
{
    if (!now.isValid())
        return std::nullopt;
    // The remainder of a negative number is negative in C++, hence the second step: -30 becomes
    // 1410, which is 23:30, and 1500 becomes 60, which is 01:00.
    const int minute = ((minuteOfDay % 1440) + 1440) % 1440;
    return dateTime(localDate(now), QTime(minute / 60, minute % 60));
}

int LocalCalendar::minuteOfDay(const QDateTime &instant) const
{
    const QTime time = localTime(instant);
    return time.hour() * 60 + time.minute();
}

} // namespace zarvo
