#pragma once

#include "labs/textinganalytics/TextingAnalyticsReport.h"
#include "labs/textinganalytics/TextingAnalyticsWindow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// The texts and choices of the analytics dashboard, decided from one report. Pure.
namespace TextingAnalyticsViewPolicy {

// "0 min" when absent; "-" for a negative value, then the magnitude in " min" below 60 and in
// " hr" from 60 on, each through PrecogFormat::trim.
[[nodiscard]] QString minutesText(std::optional<double> minutes);
// "0%" when absent, else trim(p) and "%".
[[nodiscard]] QString percentText(std::optional<double> percent);
// PrecogFormat::compactNumber of the count, 0 when absent.
[[nodiscard]] QString compactCount(std::optional<qint64> count);
// The count's plain digits, 0 when absent.
[[nodiscard]] QString plainCount(std::optional<qint64> count);

// A comparison metric's value by its unit ("percent", "minutes", "count", anything else).
[[nodiscard]] QString compareValue(std::optional<double> value, const std::optional<QString> &unit);
// Its change, "+" before a positive one.
[[nodiscard]] QString compareDelta(std::optional<double> delta, const std::optional<QString> &unit);
enum class DeltaTone { neutral, up, down };
// Neutral when absent or below 0.05 in magnitude; up when positive, down when negative.
[[nodiscard]] DeltaTone compareDeltaTone(std::optional<double> delta);
// Whether the arrow points down (a negative delta).
[[nodiscard]] bool compareDeltaFalls(std::optional<double> delta);

struct DistributionRow {
    QString label;
    double value = 0;
    QString tint; // a Precog colour token name
    bool operator==(const DistributionRow &) const = default;
};
// The five reply-speed rows: the differences of the cumulative shares, each clamped to 0...100
// and floored at 0.
[[nodiscard]] QList<DistributionRow> replyDistributionRows(const std::optional<TextingAnalyticsReport::Latency> &latency);
// The percent of sent messages that went to one-to-one threads; none when nothing was sent.
[[nodiscard]] std::optional<double> outboundOneToOnePct(const std::optional<TextingAnalyticsReport::ConversationMix> &mix);

// The panels of the detail grid, in order.
enum class DetailPanel {
    activityTrend,
    replySpeed,
    ballInCourt,
    rhythm,
    hours,
    conversationMix,
    mostMessages,
    mostWords,
    talkListen,
    groupPresence,
    styleSignals,
    initiators,
    doubleTexts,
    topShare,
    records,
    recentMomentum,
};
[[nodiscard]] QString toString(DetailPanel panel);
[[nodiscard]] QList<DetailPanel> detailCharts(const TextingAnalyticsReport &report);
// Whether a panel spans both columns of the grid.
[[nodiscard]] bool spansBothColumns(DetailPanel panel);

// "Generated locally", or "Generated " and the report's age relative to now.
[[nodiscard]] QString generatedText(const TextingAnalyticsReport &report, const QDateTime &now);
// The busiest day in the locale's medium date; the text as given when it is not yyyy-MM-dd;
// "your busiest day" when absent.
[[nodiscard]] QString busiestDayText(const std::optional<QString> &date);

// True only with the box ticked and a window other than all time.
[[nodiscard]] bool effectiveComparePrevious(bool comparePrevious, TextingAnalyticsWindow::Kind kind);
// "Past year", "Custom / matching book club / compared" and the like.
[[nodiscard]] QString filterSummary(TextingAnalyticsWindow::Kind kind, const QString &threadFilter, bool comparePrevious);

} // namespace TextingAnalyticsViewPolicy
} // namespace zarvo
