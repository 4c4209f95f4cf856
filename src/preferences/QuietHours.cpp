/*
 * Tests a minute against a daily window that may cross midnight: with 1260 to 480, minute 1380
 * passes the first comparison, 300 the second and 720 neither.
 */
#include "preferences/QuietHours.h"

namespace zarvo {

bool QuietHours::contains(int minuteOfDay) const
{
    if (!inForce())
        return false;
    if (startMinute < endMinute)
        return startMinute <= minuteOfDay && minuteOfDay < endMinute;
    return minuteOfDay >= startMinute || minuteOfDay < endMinute;
}

int QuietHours::minuteOfDay(const QDateTime &time)
{
    const QTime local = time.toLocalTime().time();
    return local.hour() * 60 + local.minute();
}

} // namespace zarvo
