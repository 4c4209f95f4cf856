/*
 * Picks the largest unit that fits at least once into the distance between two moments and cuts
 * the count down to a whole number, so nothing is rounded up.
 */
#include "core/RelativeDatePhrase.h"

namespace zarvo::RelativeDatePhrase {

QString shortPhrase(const QDateTime &date, const QDateTime &now)
{
    const qint64 delta = date.secsTo(now); // positive: in the past
    const qint64 magnitude = delta < 0 ? -delta : delta;
    // Months are a flat 30 days and years 365, whatever the calendar says: 29 days reads as 4 wk.,
    // and 364 days as 12 mo.
    constexpr qint64 minute = 60, hour = 60 * minute, day = 24 * hour, week = 7 * day, month = 30 * day,
                     year = 365 * day;
    qint64 count = magnitude;
    QString unit;
    if (magnitude < minute) {
        unit = QStringLiteral("sec.");
    } else if (magnitude < hour) {
        count = magnitude / minute;
        unit = QStringLiteral("min.");
    } else if (magnitude < day) {
        count = magnitude / hour;
        unit = QStringLiteral("hr.");
    } else if (magnitude < week) {
        count = magnitude / day;
        unit = count == 1 ? QStringLiteral("day") : QStringLiteral("days");
    } else if (magnitude < month) {
        count = magnitude / week;
        unit = QStringLiteral("wk.");
    } else if (magnitude < year) {
        count = magnitude / month;
        unit = QStringLiteral("mo.");
    } else {
        count = magnitude / year;
        unit = QStringLiteral("yr.");
    }
    const QString amount = QString::number(count) + u' ' + unit;
    // Equal moments give a delta of 0 and read "0 sec. ago".
    return delta < 0 ? QStringLiteral("in ") + amount : amount + QStringLiteral(" ago");
}

} // namespace zarvo::RelativeDatePhrase
