#pragma once

#include "labs/keeptabs/ArcadeOrbitMarker.h"
#include "labs/keeptabs/KeepTabsEntry.h"
#include "labs/keeptabs/KeepTabsOverdue.h"
#include "labs/keeptabs/KeepTabsRecommendResult.h"

#include <QDateTime>
#include <QList>
#include <QMap>

namespace zarvo {

// The Didov screen's pure decisions: the ranking of the watchlist, the in-touch order, the fresh
// recommendations, the marker status and the hero's markers.
namespace KeepTabsScreenPolicy {

enum class InTouchSort { alphabetical, frequency };

struct Ranked {
    QList<KeepTabsEntry> attention;
    QList<KeepTabsEntry> inTouch;
};

// Overdue people first, each list by days past due, largest first (never contacted or unknown
// first of all); equal values keep the display order of the watchlist.
[[nodiscard]] Ranked rank(const QList<KeepTabsEntry> &watchlist, const QMap<QString, KeepTabsOverdueInfo> &overdue);
[[nodiscard]] QList<KeepTabsEntry> sortedInTouch(const QList<KeepTabsEntry> &inTouch, InTouchSort sort);
// Recommendations with a usable handle whose key is neither watched nor dismissed, in order.
[[nodiscard]] QList<KeepTabsRecommendation> freshRecommendations(
    const KeepTabsRecommendResult &result, const KeepTabsDatabase &database);
[[nodiscard]] ArcadeOrbitStatus arcadeStatus(
    const KeepTabsEntry &entry, const QMap<QString, KeepTabsOverdueInfo> &overdue, const QDateTime &now);
// The short upper-case caption of a marker: the first word of the name (cut at white space, "."
// and "-"), "SIGNAL" when nothing is left, at most 8 characters.
[[nodiscard]] QString arcadeLabel(const QString &name);
// The watched people; failing those the first six fresh recommendations; failing those three
// placeholders.
[[nodiscard]] QList<ArcadeOrbitMarker> heroMarkers(const Ranked &ranked,
    const QMap<QString, KeepTabsOverdueInfo> &overdue, const std::optional<QList<KeepTabsRecommendation>> &fresh,
    const QDateTime &now);

// "yesterday", "5 days ago", "about 4 weeks ago", "about 3 months ago", "about a year ago",
// "about 2 years ago": each division rounded to the nearest whole number, halves away from zero.
[[nodiscard]] QString humanizedAgo(qint64 days);
// The line above the manual add's cadence choice: what the history suggests, or why nothing does.
[[nodiscard]] QString manualAddContextLine(std::optional<qint64> suggestedDays, std::optional<qint64> lastContactedDays);
// The outline of a watched person's glyph, 0 to 5, the same for a key throughout the run.
[[nodiscard]] int glyphShape(const QString &canonicalKey);

} // namespace KeepTabsScreenPolicy
} // namespace zarvo
