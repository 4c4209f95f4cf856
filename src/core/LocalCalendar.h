#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <optional>

namespace zarvo {

// Calendar arithmetic in one time zone and with one first day of the week, as schedules and
// reports need it: additions keep the wall-clock time of day across daylight-saving changes,
// weeks begin where the user's locale begins them, and weekdays are numbered 1 = Sunday ...
// 7 = Saturday.
//
// A wall-clock time that does not exist on its day (it falls in the gap of a change to summer
// time) resolves to the next time that exists: the first instant after the gap, e.g. 02:30 on
// a day whose clocks jump from 02:00 to 03:00 gives 03:00. A time that exists twice (the clocks
// go back) gives its first occurrence.
//
// QDateTime keeps milliseconds, not nanoseconds: whatever finer part an instant had elsewhere is
// not kept here.
class LocalCalendar {
public:
    LocalCalendar(QTimeZone zone, Qt::DayOfWeek firstDayOfWeek);

    // The system's time zone (which follows TZ) and the default locale's first weekday.
    [[nodiscard]] static LocalCalendar current();
    // The same zone with the first weekday of the given locale.
    [[nodiscard]] static LocalCalendar forLocale(const QLocale &locale, QTimeZone zone = QTimeZone::systemTimeZone());

    [[nodiscard]] const QTimeZone &zone() const { return m_zone; }
    [[nodiscard]] Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }

    // The instant in this calendar's zone (the same moment, shown in local time).
    [[nodiscard]] QDateTime toLocal(const QDateTime &instant) const;

    // The instant of a wall-clock date and time; a time in a gap gives the next existing time.
    // Nothing for an invalid date or time.
    [[nodiscard]] std::optional<QDateTime> dateTime(const QDate &date, const QTime &time) const;

    // Plain additions (no wrapping within a larger unit) keeping the time of day. A day that the
    // target month lacks gives that month's last day (31 January + 1 month = 28 or 29 February).
    [[nodiscard]] std::optional<QDateTime> addDays(const QDateTime &instant, qint64 days) const;
    [[nodiscard]] std::optional<QDateTime> addMonths(const QDateTime &instant, int months) const;
    [[nodiscard]] std::optional<QDateTime> addYears(const QDateTime &instant, int years) const;

    // Midnight of the instant's local day (the next existing time when midnight is in a gap).
    [[nodiscard]] std::optional<QDateTime> startOfDay(const QDateTime &instant) const;
    // The first day of the week that holds the date.
    [[nodiscard]] QDate weekStart(const QDate &date) const;
    // Midnight of the first day of the week that holds the instant's local day.
    [[nodiscard]] std::optional<QDateTime> startOfWeek(const QDateTime &instant) const;
    // Whole weeks from one week start to another, counted by their local days (so a shorter or
    // longer day of a clock change does not matter); negative when `to` comes first, and
    // truncated towards zero.
    [[nodiscard]] qint64 weeksBetween(const QDateTime &from, const QDateTime &to) const;
    // Whole local days from the day of `from` to the day of `to`.
    [[nodiscard]] qint64 daysBetween(const QDateTime &from, const QDateTime &to) const;

    // 1 = Sunday, 2 = Monday ... 7 = Saturday, of the instant's local day.
    [[nodiscard]] int weekday(const QDateTime &instant) const;
    [[nodiscard]] static int weekdayNumber(Qt::DayOfWeek day);
    [[nodiscard]] static int weekdayNumber(const QDate &date);
    // The instant's local date and time of day.
    [[nodiscard]] QDate localDate(const QDateTime &instant) const;
    [[nodiscard]] QTime localTime(const QDateTime &instant) const;

    // Today's time (of the local day of `now`) at the given minute of the day (0 to 1439; values
    // outside are taken modulo a day), the next existing time when it falls in a gap.
    [[nodiscard]] std::optional<QDateTime> todayAtMinute(const QDateTime &now, int minuteOfDay) const;
    // The minute of the day of the instant's local time (hour × 60 + minute).
    [[nodiscard]] int minuteOfDay(const QDateTime &instant) const;

private:
    QTimeZone m_zone;
    Qt::DayOfWeek m_firstDay;
};

} // namespace zarvo
