#pragma once

#include <QDateTime>
#include <QTimeZone>

namespace zarvo {

// Calendar months as the user lives them: Gregorian months in the user's time zone, so a month
// begins at local midnight of its first day whatever daylight-saving offset applies then.
namespace LocalMonth {

// The first instant of the month that contains `now` in `zone`; `now` itself when the zone
// cannot give it.
[[nodiscard]] QDateTime start(const QDateTime &now, const QTimeZone &zone);

// The first instant of the month before the one that contains `now`.
[[nodiscard]] QDateTime previousStart(const QDateTime &now, const QTimeZone &zone);

} // namespace LocalMonth
} // namespace zarvo
