#pragma once

#include "labs/textinganalytics/TextingAnalyticsReport.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

namespace zarvo {

// Everything the dashboard draws of one report, as plain maps for its views: the header, the
// headline tiles, the archetype and comparison, and the content of every detail panel (texts
// already formatted, bars as value and scale, tints as Precog token names). The three chart
// panels get their raw rows and buckets (absent fields left out) for their own models. Pure.
namespace TextingAnalyticsReportView {

// The keys: "title", "generated", "tiles", "archetype" (or none), "comparison" (or none),
// "panels" (a list of {id, span}), and one entry per detail panel id.
[[nodiscard]] QVariantMap build(const TextingAnalyticsReport &report, bool includeNames, const QDateTime &now);

[[nodiscard]] QVariantList trendRows(const TextingAnalyticsReport &report);
[[nodiscard]] QVariantMap trendExtra(const TextingAnalyticsReport &report);
[[nodiscard]] QVariantList rhythmBuckets(const TextingAnalyticsReport &report);
[[nodiscard]] QVariantMap rhythmExtra(const TextingAnalyticsReport &report);
[[nodiscard]] QVariantList hourBuckets(const TextingAnalyticsReport &report);
[[nodiscard]] QVariantMap hoursExtra(const TextingAnalyticsReport &report);

} // namespace TextingAnalyticsReportView
} // namespace zarvo
