/*
 * Shortens numbers and hours to display text. compactNumber scales large counts down and leaves
 * the rounding to trim, while small counts and hours go through the default locale. Each function
 * has a plain-digit fallback where the locale yields an empty text.
 */
#include "labs/precog/PrecogFormat.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvo::PrecogFormat {

QString trim(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // 2.96 is 0.04 from 3 and prints "3"; 2.94 is 0.06 away and prints "2.9".
    const double rounded = std::round(value);
    // Beyond 2^63 the whole-number text would not fit the integer it is printed from.
    if (std::fabs(rounded) < 9.2233720368547758e18 && std::fabs(rounded - value) < 0.05) {
        // Going through an integer drops the sign of a negative zero, so -0.04 prints "0".
        const qint64 whole = qint64(rounded);
        return QString::number(whole);
    }
    // The C library's own "%.1f" (Qt's formatter rounds exact halves differently).
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return QString::fromLatin1(buffer);
}

QString compactNumber(qint64 value)
{
    if (value < 10000) {
        QString text = QLocale().toString(value);
        return text.isEmpty() ? QString::number(value) : text;
    }
    // 12,345 becomes 12.345 and prints "12.3K"; 20,000 prints "20K", since trim drops the decimal.
    if (value < 1000000)
        return trim(double(value) / 1000.0) + QLatin1Char('K');
    return trim(double(value) / 1000000.0) + QLatin1Char('M');
}

QString hourText(std::optional<qint64> hour)
{
    // Clamping before the narrowing to int keeps huge values from wrapping and QTime valid.
    const int h = int(std::clamp<qint64>(hour.value_or(0), 0, 23));
    const QTime time(h, 0);
    QString text = QLocale().toString(time, QStringLiteral("hAP"));
    if (text.isEmpty())
        text = QString::number(h);
    return text.toLower();
}

} // namespace zarvo::PrecogFormat
