/*
 * Pins down the text and numbers that the Precog charts draw, using tables of inputs with their
 * expected results. The format tests turn doubles, counts and hours into text, and the chart
 * policy tests turn rows and counts into captions, heights, opacities and fractions. The functions
 * are called straight from the tests, with no chart or window. Tests whose text depends on the
 * locale create a guard that sets US English for their own scope.
 */
#include "labs/precog/PrecogChartPolicy.h"
#include "labs/precog/PrecogFormat.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace zarvo {
namespace {

// Default locale guard for one test. QLocale() copies the current default, and a member is built
// before the constructor body runs, so previous holds the old locale by the time setDefault
// replaces it. The destructor puts it back on every way out of the scope, so later tests don't
// inherit US English.
struct UsEnglish {
    QLocale previous;
    UsEnglish() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UsEnglish() { QLocale::setDefault(previous); }
};

// The decimal goes when it would round to zero: 12.04 and 11.96 both give "12", 12.94 gives
// "12.9". The doubles nearest 3.05 and 12.95 lie just below those decimals, hence "3" and "12.9".
// A value that rounds to zero loses its minus sign. The last finite rows start at 2^63, one past
// the largest qint64, and keep ".0".
TEST(PrecogFormat, TrimWritesWholeNumbersNearOneAndOneDecimalOtherwise)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char *text;
    } cases[] = {
        { 12, "12" }, { 12.04, "12" }, { 11.96, "12" }, { 12.94, "12.9" }, { 0.5, "0.5" }, { -3.2, "-3.2" },
        { -0.04, "0" }, { -0.0, "0" }, { 33.333, "33.3" }, { 3.05, "3" }, { 12.95, "12.9" }, { 99.96, "100" },
        { 99.94, "99.9" }, { -3, "-3" }, { 2.5, "2.5" },
        { std::nan(""), "nan" }, { inf, "inf" }, { -inf, "-inf" },
        { 1e19, "10000000000000000000.0" }, { -1e19, "-10000000000000000000.0" },
        { 9.2233720368547758e18, "9223372036854775808.0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrecogFormat::trim(c.value), QString(c.text)) << c.value;
}

// Below 10,000 the digits are grouped; from there one decimal is kept and a trailing ".0" dropped,
// so 12345 gives "12.3K". The unit is chosen before rounding: 999950 is still under a million and
// becomes "1000K", not "1M". Exactly 1.25 million is a tie and gives "1.2M". Negative numbers are
// grouped whatever their size, which covers the smallest qint64, whose positive counterpart
// doesn't fit the type.
TEST(PrecogFormat, CompactNumbersGroupBelowTenThousandAndShortenAbove)
{
    UsEnglish locale;
    const struct {
        qint64 value;
        const char *text;
    } cases[] = {
        { 950, "950" }, { 9999, "9,999" }, { -12000, "-12,000" }, { 10000, "10K" }, { 12345, "12.3K" },
        { 15000, "15K" }, { 99950, "100K" }, { 999949, "999.9K" }, { 999950, "1000K" }, { 999999, "1000K" },
        { 1000000, "1M" }, { 1250000, "1.2M" }, { 2500000, "2.5M" }, { 1234567890, "1234.6M" },
        { std::numeric_limits<qint64>::max(), "9223372036854.8M" },
        { std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrecogFormat::compactNumber(c.value), QString(c.text)) << c.value;
}

// A missing hour reads as midnight, and hours outside 0 to 23 move to the nearest end: -3 gives
// "12am", 30 gives "11pm".
TEST(PrecogFormat, HourTextsAreShortTwelveHourClocksClampedToTheDay)
{
    UsEnglish locale;
    const struct {
        std::optional<qint64> hour;
        const char *text;
    } cases[] = {
        { std::nullopt, "12am" }, { -3, "12am" }, { 0, "12am" }, { 9, "9am" }, { 12, "12pm" }, { 23, "11pm" },
        { 30, "11pm" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrecogFormat::hourText(c.hour), QString(c.text));
}

TEST(PrecogChartPolicy, TrendCaptionsFallOnTheFirstTheLastAndEverySixthBar)
{
    // Collects the labelled bar indexes, so a whole caption pattern can be compared at once.
    const auto labelled = [](int count) {
        QList<int> out;
        for (int i = 0; i < count; ++i) {
            if (PrecogChartPolicy::shouldLabel(i, count))
                out << i;
        }
        return out;
    };
    EXPECT_EQ(labelled(1), (QList<int> { 0 }));
    EXPECT_EQ(labelled(5).size(), 5);
    EXPECT_EQ(labelled(11).size(), 11);
    // The results fit a step of count / 6 in whole numbers, plus the last bar: 12 bars step by 2
    // and add 11, 72 bars step by 12 and add 71. Up to 11 bars the step is 1, so each bar has a
    // caption.
    EXPECT_EQ(labelled(12), (QList<int> { 0, 2, 4, 6, 8, 10, 11 }));
    EXPECT_EQ(labelled(72), (QList<int> { 0, 12, 24, 36, 48, 60, 71 }));
    // The last 72 rows stay visible: 100 - 72 = 28. Shorter lists start at 0.
    EXPECT_EQ(PrecogChartPolicy::firstVisibleTrendRow(100), 28);
    EXPECT_EQ(PrecogChartPolicy::firstVisibleTrendRow(10), 0);
    // The caption is cut by length, not by date part: ten and eight characters shrink to their
    // last five, seven stay whole.
    EXPECT_EQ(PrecogChartPolicy::trendCaption("2025-01-06"), "01-06");
    EXPECT_EQ(PrecogChartPolicy::trendCaption("2025-01"), "2025-01");
    EXPECT_EQ(PrecogChartPolicy::trendCaption("2025-W01"), "5-W01");
}

// Height is area * value / scale, so 168 * 50 / 100 = 84. One out of 10000 would be 0.0168 points
// and is raised to 3 to stay visible, while zero and missing counts get no height.
TEST(PrecogChartPolicy, StackedSegmentsScaleWithAThreePointFloorForPresentCounts)
{
    const struct {
        double area;
        std::optional<qint64> value;
        double scale;
        double height;
    } cases[] = {
        { 168, 1, 10000, 3 },
        { 168, 0, 10000, 0 },
        { 168, std::nullopt, 1, 0 },
        { 168, 50, 100, 84 },
        { 154, 10, 10, 154 },
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(PrecogChartPolicy::segmentHeight(c.area, c.value, c.scale), c.height);
    EXPECT_EQ(PrecogChartPolicy::atLeastOne(0), 1);
    EXPECT_EQ(PrecogChartPolicy::atLeastOne(std::nan("")), 1);
    EXPECT_EQ(PrecogChartPolicy::atLeastOne(40), 40);
}

TEST(PrecogChartPolicy, HeatmapCellsAreKeyedByWeekdayAndHourAndShadedBySent)
{
    // The key is weekday * 24 + hour, so 1 * 24 + 9 = 33 and the last cell is 6 * 24 + 23 = 167.
    // Missing parts count as 0.
    EXPECT_EQ(PrecogChartPolicy::cellKey(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(PrecogChartPolicy::cellKey(1, 9), 33);
    EXPECT_EQ(PrecogChartPolicy::cellKey(6, 23), 167);
    // Opacity is 0.18 + 0.68 * sent / maxSent: 5 of 10 gives 0.52. A maximum of 0 divides as 1,
    // and the result has a floor of 0.06 but no cap, as the row with 3 shows.
    const struct {
        double sent;
        double maxSent;
        double opacity;
    } cases[] = { { 0, 1, 0.18 }, { 10, 10, 0.86 }, { 5, 10, 0.52 }, { 3, 0, 0.18 + 0.68 * 3 }, { -100, 10, 0.06 } };
    for (const auto &c : cases)
        EXPECT_NEAR(PrecogChartPolicy::heatmapOpacity(c.sent, c.maxSent), c.opacity, 1e-9) << c.sent;
}

TEST(PrecogChartPolicy, BarsAndRowsClampTheirSharesAndKeepTheirMinimums)
{
    // A full bar takes 58% of the height and the percentage is capped at 100, so 130 gives 87 of
    // 150 points. The floor is 3 points, even for 0.
    EXPECT_DOUBLE_EQ(PrecogChartPolicy::distributionBarHeight(0, 150), 3);
    EXPECT_DOUBLE_EQ(PrecogChartPolicy::distributionBarHeight(130, 150), 0.58 * 150);
    EXPECT_DOUBLE_EQ(PrecogChartPolicy::distributionBarHeight(50, 150), 0.29 * 150);
    EXPECT_EQ(PrecogChartPolicy::roundedPercentText(42.5), "43%");
    // Unlike the bar height, the text isn't capped at 100.
    EXPECT_EQ(PrecogChartPolicy::roundedPercentText(130), "130%");
    EXPECT_EQ(PrecogChartPolicy::roundedPercentText(-0.4), "0%");

    // A maximum of zero or less gives 0, ahead of the 0.03 floor; otherwise the share stays within
    // 0.03 and 1.
    const struct {
        double value;
        double maxValue;
        double fraction;
    } rows[] = { { 5, 0, 0 }, { 5, -1, 0 }, { 0, 10, 0.03 }, { 20, 10, 1 }, { 5, 10, 0.5 }, { 0.1, 10, 0.03 } };
    for (const auto &r : rows)
        EXPECT_DOUBLE_EQ(PrecogChartPolicy::valueRowFraction(r.value, r.maxValue), r.fraction);
    EXPECT_EQ(PrecogChartPolicy::clampPercent(-5), 0);
    EXPECT_EQ(PrecogChartPolicy::clampPercent(120), 100);
    EXPECT_EQ(PrecogChartPolicy::clampPercent(std::nan("")), 0);
}

TEST(PrecogChartPolicy, HourCaptionsAndWeekdayNamesAreTheSameInEveryRow)
{
    UsEnglish locale;
    EXPECT_EQ(PrecogChartPolicy::hourCaption(0), "12a");
    EXPECT_EQ(PrecogChartPolicy::hourCaption(std::nullopt), "12a");
    EXPECT_EQ(PrecogChartPolicy::hourCaption(18), "6p");
    EXPECT_EQ(PrecogChartPolicy::hourCaption(7), "");
    EXPECT_EQ(PrecogChartPolicy::weekdayName(0), "Sun");
    EXPECT_EQ(PrecogChartPolicy::weekdayName(std::nullopt), "Sun");
    EXPECT_EQ(PrecogChartPolicy::weekdayName(-2), "Sun");
    EXPECT_EQ(PrecogChartPolicy::weekdayName(1), "Mon");
    EXPECT_EQ(PrecogChartPolicy::weekdayName(9), "Sat");
}

} // namespace
} // namespace zarvo
