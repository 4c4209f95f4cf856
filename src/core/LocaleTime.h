#pragma once

#include <QLocale>
#include <QTime>

namespace zarvo {

// The time of day as the views show it: the locale's short form. The C locale, which a session
// without a language setting runs in, has no short form of its own (its "short" time still holds
// the seconds, "05:34:51"), so it reads as the English one, "5:34 AM".
namespace LocaleTime {

[[nodiscard]] QString shortTime(const QLocale &locale, const QTime &time);

} // namespace LocaleTime
} // namespace zarvo
