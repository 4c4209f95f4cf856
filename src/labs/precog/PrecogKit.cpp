/*
 * Lets QML call the formatting and chart functions, whose optional integers it cannot pass
 * directly. Values that may be absent arrive as QVariant and go through optionalInt; the rest is
 * forwarded unchanged. The list functions at the end read bucket maps through member, so a missing
 * or unreadable field counts as 0 there.
 */
#include "labs/precog/PrecogKit.h"

#include "labs/precog/PrecogChartPolicy.h"
#include "labs/precog/PrecogFormat.h"

#include <QHash>
#include <QVariantMap>
#include <algorithm>

namespace zarvo {

namespace {

// Gives no value for an invalid or null variant and for one that does not convert, such as the
// text "abc". The null test is needed because a null variant of a number type would convert to 0
// and pass for a real count.
std::optional<qint64> optionalInt(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A missing key and a present key without a usable number give the same empty result, so callers
// need one fallback only.
std::optional<qint64> member(const QVariantMap &map, const char *key)
{
    const auto it = map.constFind(QLatin1String(key));
    return it == map.constEnd() ? std::nullopt : optionalInt(*it);
}

} // namespace

QString PrecogKit::trim(double value)
{
    return PrecogFormat::trim(value);
}

QString PrecogKit::compactNumber(const QVariant &value)
{
    // An absent count is shown as "0".
    return PrecogFormat::compactNumber(optionalInt(value).value_or(0));
}

QString PrecogKit::hourText(const QVariant &hour)
{
    return PrecogFormat::hourText(optionalInt(hour));
}

QString PrecogKit::hourCaption(const QVariant &hour)
{
    return PrecogChartPolicy::hourCaption(optionalInt(hour));
}

QString PrecogKit::weekdayName(const QVariant &weekday)
{
    return PrecogChartPolicy::weekdayName(optionalInt(weekday));
}

int PrecogKit::firstVisibleTrendRow(int count)
{
    return PrecogChartPolicy::firstVisibleTrendRow(count);
}

bool PrecogKit::shouldLabel(int index, int count)
{
    return PrecogChartPolicy::shouldLabel(index, count);
}

QString PrecogKit::trendCaption(const QString &text)
{
    return PrecogChartPolicy::trendCaption(text);
}

double PrecogKit::segmentHeight(double barArea, const QVariant &value, double scale)
{
    // The optional is passed on as it is, though absent and 0 both end up with no height.
    return PrecogChartPolicy::segmentHeight(barArea, optionalInt(value), scale);
}

double PrecogKit::heatmapOpacity(double sent, double maxSent)
{
    return PrecogChartPolicy::heatmapOpacity(sent, maxSent);
}

double PrecogKit::distributionBarHeight(double value, double height)
{
    return PrecogChartPolicy::distributionBarHeight(value, height);
}

double PrecogKit::valueRowFraction(double value, double maxValue)
{
    return PrecogChartPolicy::valueRowFraction(value, maxValue);
}

double PrecogKit::clampPercent(double value)
{
    return PrecogChartPolicy::clampPercent(value);
}

QString PrecogKit::roundedPercentText(double value)
{
    return PrecogChartPolicy::roundedPercentText(value);
}

double PrecogKit::maxTotal(const QVariantList &items)
{
    // Starting from 0 means an empty list, or one with only negative totals, ends as a scale of 1.
    double largest = 0;
    for (const QVariant &item : items) {
        const QVariantMap map = item.toMap();
        // The two counts are added as integers before the conversion: items with 4 + 3 and 5 + 0
        // give 7.
        largest = std::max(largest, double(member(map, "sent").value_or(0) + member(map, "received").value_or(0)));
    }
    return PrecogChartPolicy::atLeastOne(largest);
}

double PrecogKit::maxSent(const QVariantList &items)
{
    double largest = 0;
    for (const QVariant &item : items)
        largest = std::max(largest, double(member(item.toMap(), "sent").value_or(0)));
    // The result is never below 1, so it can serve as the divisor in heatmapOpacity.
    return PrecogChartPolicy::atLeastOne(largest);
}

// Works in two passes: the buckets are first indexed by cell key, then the full grid is walked in
// order. The input may therefore be unsorted or have gaps, and the cell for weekday 2, hour 5 is
// always at index 2 × 24 + 5 = 53.
QVariantList PrecogKit::heatmapCells(const QVariantList &buckets)
{
    QHash<qint64, QVariantMap> byCell;
    for (const QVariant &item : buckets) {
        const QVariantMap map = item.toMap();
        // insert replaces an earlier entry with the same key, which is how the last bucket wins. A
        // bucket without a weekday or hour is filed under 0 for that part.
        byCell.insert(PrecogChartPolicy::cellKey(member(map, "weekday"), member(map, "hour")), map);
    }
    QVariantList cells;
    cells.reserve(7 * 24);
    for (int weekday = 0; weekday < 7; ++weekday) {
        for (int hour = 0; hour < 24; ++hour) {
            // This must stay the same formula as cellKey, or no bucket would be found.
            const auto it = byCell.constFind(qint64(weekday) * 24 + hour);
            if (it != byCell.constEnd()) {
                // The copy keeps all the bucket's own fields and gains only "present"; a field the
                // bucket lacks is not filled in.
                QVariantMap cell = *it;
                cell.insert(QStringLiteral("present"), true);
                cells.append(cell);
            } else {
                // Gaps carry the same keys as zeros, and "present" tells them from a bucket that
                // really counted 0.
                cells.append(QVariantMap { { QStringLiteral("weekday"), weekday }, { QStringLiteral("hour"), hour },
                    { QStringLiteral("sent"), 0 }, { QStringLiteral("received"), 0 }, { QStringLiteral("total"), 0 },
                    { QStringLiteral("present"), false } });
            }
        }
    }
    return cells;
}

} // namespace zarvo
