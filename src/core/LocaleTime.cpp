/*
 * Formats times and dates as a locale's short text, passing the locale through readable() before
 * Qt uses it.
 */
#include "core/LocaleTime.h"

namespace zarvo::LocaleTime {

QLocale readable(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

QString shortTime(const QLocale &locale, const QTime &time)
{
    return readable(locale).toString(time, QLocale::ShortFormat);
}

QString shortDate(const QLocale &locale, const QDate &date)
{
    return readable(locale).toString(date, QLocale::ShortFormat);
}

QString shortDateTime(const QLocale &locale, const QDateTime &moment)
{
    // Both parts are read in the moment's own time zone, with no conversion.
    return shortDate(locale, moment.date()) + QLatin1Char(' ') + shortTime(locale, moment.time());
}

} // namespace zarvo::LocaleTime
