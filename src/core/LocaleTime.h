#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace zarvo {

// The time of day as the views show it: the locale's short form. The C locale, which a session
// without a language setting runs in, has no short form of its own (its "short" time still holds
// the seconds, "05:34:51"), so it reads as the English one, "5:34 AM".
namespace LocaleTime {

// The locale the views format times with: the C locale reads as the English one, as the time
// pickers' AM and PM do.
[[nodiscard]] QLocale readable(const QLocale &locale);
[[nodiscard]] QString shortTime(const QLocale &locale, const QTime &time);
// The locale's short date, the C locale's as the English one ("12/17/26").
[[nodiscard]] QString shortDate(const QLocale &locale, const QDate &date);
// The short date and the short time, so a date with its time reads as the times around it do.
[[nodiscard]] QString shortDateTime(const QLocale &locale, const QDateTime &moment);

} // namespace LocaleTime
} // namespace zarvo
