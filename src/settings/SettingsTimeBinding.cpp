#include "settings/SettingsTimeBinding.h"

namespace zarvo::SettingsTimeBinding {

QDateTime timeForMinute(int minute, const QDateTime &now, const QTimeZone &zone)
{
    const int hour = minute / 60;
    const int minuteOfHour = minute % 60;
    const QTime time(hour, minuteOfHour, 0);
    if (hour < 0 || minuteOfHour < 0 || !time.isValid())
        return now;
    const QDate today = now.toTimeZone(zone).date();
    const qint64 wantedLocalMs = qint64(hour * 60 + minuteOfHour) * 60'000;

    // The clock changes of the day decide gaps and repeats; everything else is the plain time.
    const QDateTime dayStart(today, QTime(0, 0), zone);
    const QTimeZone::OffsetDataList changes
        = zone.transitions(dayStart.addSecs(-26 * 3600), dayStart.addSecs(50 * 3600));
    for (const QTimeZone::OffsetData &change : changes) {
        // The local clock reading just before and just after the change.
        const qint64 atUtcMs = change.atUtc.toMSecsSinceEpoch();
        const QTimeZone::OffsetData before = zone.offsetData(change.atUtc.addMSecs(-1));
        const qint64 oldOffsetMs = qint64(before.offsetFromUtc) * 1000;
        const qint64 newOffsetMs = qint64(change.offsetFromUtc) * 1000;
        const QDateTime localBefore = QDateTime::fromMSecsSinceEpoch(atUtcMs + oldOffsetMs, Qt::UTC);
        if (localBefore.date() != today)
            continue;
        const qint64 fromMs = localBefore.time().msecsSinceStartOfDay();
        if (newOffsetMs > oldOffsetMs) {
            // Skipped readings [from, from + jump): the change itself is the next existing time.
            if (wantedLocalMs >= fromMs && wantedLocalMs < fromMs + (newOffsetMs - oldOffsetMs))
                return QDateTime::fromMSecsSinceEpoch(atUtcMs, zone);
        } else if (newOffsetMs < oldOffsetMs) {
            // Repeated readings [from - fall, from): the first pass is under the old offset.
            const qint64 fall = oldOffsetMs - newOffsetMs;
            if (wantedLocalMs >= fromMs - fall && wantedLocalMs < fromMs)
                return QDateTime::fromMSecsSinceEpoch(atUtcMs - (fromMs - wantedLocalMs), zone);
        }
    }
    const QDateTime result(today, time, zone);
    return result.isValid() ? result : now;
}

int minuteOfTime(const QTime &picked)
{
    if (!picked.isValid())
        return 0;
    return picked.hour() * 60 + picked.minute();
}

int minuteOfTime(const QDateTime &picked, const QTimeZone &zone)
{
    if (!picked.isValid())
        return 0;
    return minuteOfTime(picked.toTimeZone(zone).time());
}

} // namespace zarvo::SettingsTimeBinding
