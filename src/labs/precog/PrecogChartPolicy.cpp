/*
 * Turns counts, percentages and hours into heights, opacities, fractions and captions for charts.
 * The functions keep no state, and an absent optional counts as 0. Several test for NaN first,
 * because std::max and std::clamp can hand a NaN straight back.
 */
#include "labs/precog/PrecogChartPolicy.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace zarvo::PrecogChartPolicy {

int firstVisibleTrendRow(int count)
{
    // 100 rows start at row 28; 72 or fewer start at 0.
    return std::max(0, count - kTrendVisibleRows);
}

bool shouldLabel(int index, int count)
{
    if (index == 0)
        return true;
    // The step is at least 1, so the modulo below never divides by zero: 72 bars give 12 (captions
    // at 0, 12, 24 up to 60, then 71), and 6 to 11 bars give 1, which captions them all.
    const int step = count > 5 ? count / 6 : 1;
    return index == count - 1 || index % step == 0;
}

QString trendCaption(const QString &text)
{
    return text.size() > 7 ? text.right(5) : text;
}

double segmentHeight(double barArea, std::optional<qint64> value, double scale)
{
    const double v = double(value.value_or(0));
    // This floor depends on the value alone, so a non-zero value still shows 3 points when the
    // scale is 0.
    const double minimum = value && *value != 0 ? 3.0 : 0.0;
    const double height = scale > 0 ? barArea * v / scale : 0.0;
    return std::max(std::isfinite(height) ? height : 0.0, minimum);
}

double atLeastOne(double largest)
{
    return std::isnan(largest) ? 1.0 : std::max(largest, 1.0);
}

qint64 cellKey(std::optional<qint64> weekday, std::optional<qint64> hour)
{
    return weekday.value_or(0) * 24 + hour.value_or(0);
}

double heatmapOpacity(double sent, double maxSent)
{
    // A cell with nothing sent gets 0.18 and one equal to a maximum of 1 or more gets 0.86; the
    // 0.06 floor catches negative and non-finite results.
    const double opacity = 0.18 + 0.68 * sent / atLeastOne(maxSent);
    return std::isfinite(opacity) ? std::max(opacity, 0.06) : 0.06;
}

double clampPercent(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
}

double distributionBarHeight(double value, double height)
{
    return std::max(clampPercent(value) / 100.0 * 0.58 * height, 3.0);
}

double valueRowFraction(double value, double maxValue)
{
    // Written as a negation so that a NaN scale also ends here.
    if (!(maxValue > 0))
        return 0.0;
    const double ratio = value / maxValue;
    if (ratio > 1)
        return 1.0;
    return std::isnan(ratio) ? 0.03 : std::max(ratio, 0.03);
}

QString roundedPercentText(double value)
{
    // Converting a double outside the qint64 range is undefined, so such values, NaN and the
    // infinities are printed without the conversion below.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return QString::asprintf("%.0f%%", value);
    return QString::number(qint64(std::round(value))) + QLatin1Char('%');
}

QString hourCaption(std::optional<qint64> hour)
{
    switch (hour.value_or(0)) {
    case 0:
        return QStringLiteral("12a");
    case 6:
        return QStringLiteral("6a");
    case 12:
        return QStringLiteral("12p");
    case 18:
        return QStringLiteral("6p");
    default:
        return {};
    }
}

QString weekdayName(std::optional<qint64> weekday)
{
    // Qt numbers the days 1 (Monday) to 7 (Sunday); the report's 0 is Sunday.
    const int index = int(std::clamp<qint64>(weekday.value_or(0), 0, 6));
    const int qtDay = index == 0 ? 7 : index;
    return QLocale().dayName(qtDay, QLocale::ShortFormat);
}

} // namespace zarvo::PrecogChartPolicy
