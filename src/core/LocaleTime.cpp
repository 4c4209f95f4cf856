#include "core/LocaleTime.h"

namespace zarvo::LocaleTime {

QString shortTime(const QLocale &locale, const QTime &time)
{
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QLocale::ShortFormat);
    return locale.toString(time, QLocale::ShortFormat);
}

} // namespace zarvo::LocaleTime
