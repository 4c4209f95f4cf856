#include "aiusage/LocalMonth.h"

namespace zarvo::LocalMonth {

namespace {

// Local midnight of the first day of the month `monthsBack` before the month of `now`. A
// midnight that a daylight-saving jump skips gives the first instant after the gap.
QDateTime firstOfMonth(const QDateTime &now, const QTimeZone &zone, int monthsBack)
{
    if (!now.isValid() || !zone.isValid())
        return QDateTime();
    const QDate local = now.toTimeZone(zone).date();
    const QDate first = QDate(local.year(), local.month(), 1).addMonths(-monthsBack);
    QDateTime result(first, QTime(0, 0), zone);
    if (!result.isValid()) {
        // Inside a gap: walk forward to the first local time that exists.
        for (int minutes = 1; minutes <= 24 * 60 && !result.isValid(); ++minutes)
            result = QDateTime(first, QTime(0, 0).addSecs(minutes * 60), zone);
    }
    return result.isValid() ? result.toUTC() : QDateTime();
}

} // namespace

QDateTime start(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime result = firstOfMonth(now, zone, 0);
    return result.isValid() ? result : now;
}

QDateTime previousStart(const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime result = firstOfMonth(now, zone, 1);
    return result.isValid() ? result : start(now, zone);
}

} // namespace zarvo::LocalMonth
