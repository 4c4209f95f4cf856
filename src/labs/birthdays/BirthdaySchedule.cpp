#include "labs/birthdays/BirthdaySchedule.h"

#include "labs/birthdays/BirthdayHeroDate.h"

#include <algorithm>

namespace zarvo::BirthdaySchedule {

std::optional<QDateTime> scheduledFireDate(
    const QString &nextOccurrence, int defaultMinute, const QuietHours &quiet, const LocalCalendar &calendar)
{
    const std::optional<QDate> day = BirthdayHeroDate::parseDay(nextOccurrence);
    if (!day)
        return std::nullopt;
    // The minute is a time of day on the wall clock: on a day whose clocks change before it,
    // counting elapsed minutes from midnight would land an hour off.
    const int minute = std::clamp(quiet.contains(defaultMinute) ? quiet.endMinute : defaultMinute, 0, 24 * 60 - 1);
    return calendar.dateTime(*day, QTime(minute / 60, minute % 60));
}

} // namespace zarvo::BirthdaySchedule
