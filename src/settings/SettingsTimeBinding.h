#pragma once

#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace zarvo {

// Times of day are stored as minutes after local midnight; the time fields of Settings edit a
// date and time. Pure; the caller passes "now" and the zone the machine has at that moment.
namespace SettingsTimeBinding {

// Today's date at the stored minute's hour and minute, second 0, in the zone. The hour and
// minute are minute / 60 and minute % 60 (truncated toward zero). A time that today's clock
// change skips gives the first existing time after the gap; a time that occurs twice gives the
// first occurrence. Values that make no time of day (negative, 24:00 or later) give `now`.
[[nodiscard]] QDateTime timeForMinute(int minute, const QDateTime &now, const QTimeZone &zone);

// The minute a picked time stands for: hour x 60 + minute of its time of day in the zone;
// date and seconds ignored. Always 0 to 1439; an invalid time counts as midnight.
[[nodiscard]] int minuteOfTime(const QDateTime &picked, const QTimeZone &zone);
[[nodiscard]] int minuteOfTime(const QTime &picked);

} // namespace SettingsTimeBinding
} // namespace zarvo
