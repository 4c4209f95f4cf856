/*
 * Works out what one key press does to a segment, keeping no state between calls: the caller holds
 * the pending digits and passes them back with the next key. type() treats the period segment
 * separately; for a number it takes the limits from rangeOf() and sets a usable value through
 * withNumber().
 */
#include "design/DateSegmentEntry.h"

#include <algorithm>

namespace zarvo::DateSegmentEntry {
namespace {

struct Range {
    int lowest;
    int highest;
    int digits;
};

// A part that matches no name counts as the minute, here and in withNumber().
Range rangeOf(const QString &part, const QDate &date)
{
    if (part == QLatin1String("month"))
        return { 1, 12, 2 };
    // The limit follows the month shown: a first 3 is complete in a 28-day February, but waits in
    // a 30-day month because 30 still fits.
    if (part == QLatin1String("day"))
        return { 1, date.daysInMonth(), 2 };
    if (part == QLatin1String("year"))
        return { 1, 9999, 4 };
    if (part == QLatin1String("hour"))
        return { 1, 12, 2 };
    return { 0, 59, 2 }; // minute
}

QDateTime withNumber(const QString &part, const QDateTime &current, int n)
{
    QDate date = current.date();
    QTime time = current.time();
    if (part == QLatin1String("month")) {
        // The day is clamped to the new month, so 31 January set to month 4 becomes 30 April
        // instead of an invalid date.
        const QDate first(date.year(), n, 1);
        date = QDate(date.year(), n, std::min(date.day(), first.daysInMonth()));
    } else if (part == QLatin1String("day")) {
        date = QDate(date.year(), date.month(), n);
    } else if (part == QLatin1String("year")) {
        const QDate first(n, date.month(), 1);
        date = QDate(n, date.month(), std::min(date.day(), first.daysInMonth()));
    } else if (part == QLatin1String("hour")) {
        const bool pm = time.hour() >= 12;
        // 12 wraps to 0 before the half is added: 12 gives hour 0 in the morning and 12 in the
        // afternoon, and 3 in the afternoon gives 15.
        time = QTime(n % 12 + (pm ? 12 : 0), time.minute());
    } else {
        time = QTime(time.hour(), n);
    }
    return QDateTime(date, time, current.timeSpec());
}

bool startsWith(const QString &text, const QString &key)
{
    return !text.isEmpty() && text.at(0).toCaseFolded() == key.at(0).toCaseFolded();
}

} // namespace

Typed type(const QString &part, const QDateTime &current, const QString &pending, const QString &key,
    const QString &amText, const QString &pmText)
{
    if (!current.isValid() || key.size() != 1)
        return {};
    const QChar c = key.at(0);
    if (part == QLatin1String("period")) {
        const bool am = startsWith(amText, key);
        // When both texts begin with the same letter, AM wins.
        const bool pm = !am && startsWith(pmText, key);
        if (!am && !pm)
            return {};
        const QTime time = current.time();
        const int hour = time.hour() % 12 + (pm ? 12 : 0);
        return { true, QDateTime(current.date(), QTime(hour, time.minute()), current.timeSpec()),
            QString(), true };
    }
    if (!c.isDigit() || c.digitValue() < 0)
        return {};

    const Range range = rangeOf(part, current.date());
    QString typed = pending + QString::number(c.digitValue());
    // Month with 1 pending and 3 typed makes 13, above 12, so the number restarts as 3.
    if (typed.size() > range.digits || typed.toInt() > range.highest)
        typed = QString::number(c.digitValue());
    const int n = typed.toInt();
    // For the month, 2 is complete at once since 20 exceeds 12, while 1 waits for a possible 10,
    // 11 or 12.
    const bool complete = typed.size() == range.digits || n * 10 > range.highest;
    // A year counts only once it has all its digits; a number below the segment's lowest value
    // (a leading zero) waits for the next digit.
    const bool usable = n >= range.lowest && (range.digits < 4 || complete);
    if (!usable)
        return { true, current, typed, false };
    return { true, withNumber(part, current, n), complete ? QString() : typed, complete };
}

} // namespace zarvo::DateSegmentEntry
