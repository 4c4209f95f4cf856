#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The scales, captions and shades of the dashboard's charts: pure decisions the views draw.
namespace PrecogChartPolicy {

// The trend chart shows the last 72 periods.
inline constexpr int kTrendVisibleRows = 72;

// The index of the first visible trend row among `count` rows.
[[nodiscard]] int firstVisibleTrendRow(int count);
// Whether the bar at `index` of `count` visible bars is captioned: the first, the last, and
// every (count / 6)-th when there are more than 5.
[[nodiscard]] bool shouldLabel(int index, int count);
// A trend caption: texts longer than 7 characters show their last 5.
[[nodiscard]] QString trendCaption(const QString &text);
// The height of a stacked segment: area × value / scale, at least 3 points for a present value
// that is not 0, nothing for an absent or 0 one.
[[nodiscard]] double segmentHeight(double barArea, std::optional<qint64> value, double scale);
// A chart's scale: the given largest total, never below 1.
[[nodiscard]] double atLeastOne(double largest);
// The heat map's cell key: weekday × 24 + hour (absent as 0).
[[nodiscard]] qint64 cellKey(std::optional<qint64> weekday, std::optional<qint64> hour);
// The cell's cyan opacity: 0.18 + 0.68 × sent / maxSent, at least 0.06.
[[nodiscard]] double heatmapOpacity(double sent, double maxSent);
// A distribution bar's height in an area `height` high: the clamped share × 0.58 × height, at least 3.
[[nodiscard]] double distributionBarHeight(double value, double height);
// The filled fraction of a value row: 0 for a scale of 0 or less, 1 above the scale, else at
// least 0.03.
[[nodiscard]] double valueRowFraction(double value, double maxValue);
// A percentage clamped to 0...100 (NaN as 0).
[[nodiscard]] double clampPercent(double value);
// A whole percentage, rounded half away from zero, and "%": "43%". Out-of-range values print as
// they are.
[[nodiscard]] QString roundedPercentText(double value);
// The hour caption of the heat map and hour chart: "12a", "6a", "12p", "6p" or empty.
[[nodiscard]] QString hourCaption(std::optional<qint64> hour);
// The short weekday name at the index (clamped to the week; Sunday first).
[[nodiscard]] QString weekdayName(std::optional<qint64> weekday);

} // namespace PrecogChartPolicy
} // namespace zarvo
