#pragma once

#include "labs/textinganalytics/TextingAnalyticsWindow.h"

#include <QDateTime>
#include <QString>

namespace zarvo {

// What one report is asked for: the window, names on or off, the person-or-thread filter as
// typed, and the comparison with the previous period.
struct TextingAnalyticsRequest {
    TextingAnalyticsWindow window;
    bool includeNames = true;
    QString threadFilter;
    bool comparePrevious = false;

    bool operator==(const TextingAnalyticsRequest &) const = default;
};

// The names of cached report files: "texting-analytics-<window>-<names|anonymous>-<filter>-
// <compare|single>-<yyyyMMdd-HHmmss>.json". A cached file belongs to a request only when its
// name is the request's prefix followed by exactly one time stamp, so the filter "mom" never
// takes the report of the filter "mom single".
namespace TextingAnalyticsCacheNaming {

inline constexpr int kFilterSlugLength = 40;

// Trimmed, lower-cased, every user-perceived character that is not a letter or number turned
// into "-", runs of "-" joined, ends stripped, cut to 40 characters; "all" when empty.
[[nodiscard]] QString filterSlug(const QString &filter);
// "%04d%02d%02d-%02d%02d%02d" in local time.
[[nodiscard]] QString fileTimestampSlug(const QDateTime &moment);
// Everything before the time stamp, ending with "-".
[[nodiscard]] QString reusePrefix(const TextingAnalyticsRequest &request);
// The file name of a new report made at `moment`.
[[nodiscard]] QString fileName(const TextingAnalyticsRequest &request, const QDateTime &moment);
// Whether a cached file's name without its extension is the prefix and one time stamp.
[[nodiscard]] bool belongsToRequest(const QString &baseName, const QString &prefix);

} // namespace TextingAnalyticsCacheNaming
} // namespace zarvo
