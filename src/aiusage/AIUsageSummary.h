#pragma once

#include "aiusage/AIUsageEvent.h"
#include "preferences/AILab.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

namespace zarvo {

// One feature's answered calls this month.
struct AIUsageFeatureRollup {
    AILab lab = AILab::TextingStyle;
    qint64 calls = 0;
    qint64 inputTokens = 0; // a missing count adds 0
    qint64 outputTokens = 0;
    double costUSD = 0; // a missing cost adds 0
    bool hasUnknownCost = false; // at least one call had no price

    bool operator==(const AIUsageFeatureRollup &) const = default;
};

struct AIUsageMonthSummary {
    double totalUSD = 0;
    QList<AIUsageFeatureRollup> byFeature; // highest cost first
    qint64 estimatedCount = 0;
    qint64 unknownPriceCount = 0;
    qint64 blockedCount = 0;
    qint64 callCount = 0;

    bool operator==(const AIUsageMonthSummary &) const = default;
};

// This calendar month's figures: events dated at or after the month's first instant in the
// user's time zone (later dates included), unreadable time stamps nowhere. Answered calls of
// known features count; refusals only in blockedCount; errors and cancels nowhere. Token sums
// saturate instead of overflowing. Pure.
namespace AIUsageSummary {

[[nodiscard]] AIUsageMonthSummary monthToDate(
    const QList<AIUsageEvent> &events, const QDateTime &now, const QTimeZone &zone);

} // namespace AIUsageSummary
} // namespace zarvo
