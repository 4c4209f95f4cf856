/*
 * Adds up one month of ledger events in a single pass: each event is filtered by date, status and
 * lab, then added to the overall figures and to its lab's rollup, and the rollups are finally
 * sorted by cost.
 */
#include "aiusage/AIUsageSummary.h"

#include "aiusage/LocalMonth.h"

#include <algorithm>
#include <limits>

namespace zarvo::AIUsageSummary {

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Addition can overflow only when both numbers have the same sign, so the sign of b tells
    // which limit to return: the maximum plus 1 stays at the maximum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

AIUsageMonthSummary monthToDate(const QList<AIUsageEvent> &events, const QDateTime &now, const QTimeZone &zone)
{
    // With a zone two hours ahead of UTC, May begins at 22:00 UTC on 30 April, so an event at
    // 22:30 UTC that evening already counts for May.
    const qint64 start = LocalMonth::start(now, zone).toMSecsSinceEpoch();
    AIUsageMonthSummary summary;
    // Indexed by the lab's declaration order; present once the lab has a call.
    std::array<std::optional<AIUsageFeatureRollup>, kAllAILabs.size()> rollups;

    for (const AIUsageEvent &event : events) {
        const std::optional<QDateTime> date = event.date();
        if (!date || date->toMSecsSinceEpoch() < start)
            continue;
        // Comes before the lab is looked up, so a refusal counts even when its lab is not
        // recognised.
        if (event.status == AIUsageStatus::BlockedByBudget) {
            ++summary.blockedCount;
            continue;
        }
        if (event.status != AIUsageStatus::Ok)
            continue;
        const std::optional<AILab> lab = aiLabFromString(event.lab);
        if (!lab)
            continue;
        ++summary.callCount;
        if (event.costBasis == AICostBasis::UnknownPrice)
            ++summary.unknownPriceCount;
        else if (event.costBasis == AICostBasis::Estimated)
            ++summary.estimatedCount;
        // The lab's value serves as the index, so the enum must stay numbered from 0 without gaps
        // and match the size of kAllAILabs.
        std::optional<AIUsageFeatureRollup> &rollup = rollups[size_t(*lab)];
        if (!rollup) {
            rollup = AIUsageFeatureRollup {};
            rollup->lab = *lab;
        }
        ++rollup->calls;
        rollup->inputTokens = saturatingAdd(rollup->inputTokens, event.inputTokens.value_or(0));
        rollup->outputTokens = saturatingAdd(rollup->outputTokens, event.outputTokens.value_or(0));
        rollup->costUSD += event.costUSD.value_or(0);
        if (event.costBasis == AICostBasis::UnknownPrice)
            rollup->hasUnknownCost = true;
        summary.totalUSD += event.costUSD.value_or(0);
    }

    for (const auto &rollup : rollups) {
        if (rollup)
            summary.byFeature.append(*rollup);
    }
    // The sort is stable, so labs with equal cost, such as several at 0, keep their declaration
    // order and rows do not swap places between refreshes.
    std::stable_sort(summary.byFeature.begin(), summary.byFeature.end(),
        [](const AIUsageFeatureRollup &a, const AIUsageFeatureRollup &b) { return a.costUSD > b.costUSD; });
    return summary;
}

} // namespace zarvo::AIUsageSummary
