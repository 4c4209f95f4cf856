/*
 * Tests the switch, then the weekday, then the minute, each read in the given calendar.
 */
#include "workpersonal/WorkPersonalSchedule.h"

namespace zarvo {

WorkPersonalSchedule WorkPersonalSchedule::weekdaysDefault()
{
    return { false, { 2, 3, 4, 5, 6 }, 540, 1020 };
}

bool WorkPersonalSchedule::isActive(const QDateTime &date, const LocalCalendar &calendar) const
{
    if (!isOn || !date.isValid())
        return false;
    if (!weekdays.contains(calendar.weekday(date)))
        return false;
    const int minute = calendar.minuteOfDay(date);
    if (endMinutes >= startMinutes)
        return startMinutes <= minute && minute < endMinutes;
    // From 1320 to 360, minutes 1380 and 300 are open but 720 is not.
    return minute >= startMinutes || minute < endMinutes;
}

} // namespace zarvo
