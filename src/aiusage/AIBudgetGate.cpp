/*
 * Turns the month's spend, the next call's estimate and the budget into allow, warn or block,
 * testing the hard limit before the warning thresholds and storing nothing.
 */
#include "aiusage/AIBudgetGate.h"

#include <algorithm>
#include <cmath>

namespace zarvo::AIBudgetGate {

AIBudgetDecision evaluate(double monthToDateUSD, double estimatedNextCallUSD, const AIUsageBudget &budget)
{
    if (!budget.monthlyCapUSD || !(*budget.monthlyCapUSD > 0))
        return AIBudgetDecision::allow();
    const double cap = *budget.monthlyCapUSD;
    const double next = estimatedNextCallUSD >= 0 ? estimatedNextCallUSD : 0.0;
    const double projected = monthToDateUSD + next;
    // An overspent month reports 0 left, not a negative amount.
    const double remaining = cap - monthToDateUSD >= 0 ? cap - monthToDateUSD : 0.0;
    if (budget.enforce && (monthToDateUSD >= cap || projected > cap))
        return AIBudgetDecision::block(remaining);
    // min_element on an empty list gives end(), which must not be dereferenced.
    if (budget.warnThresholds.isEmpty())
        return AIBudgetDecision::allow();
    const double smallest = *std::min_element(budget.warnThresholds.begin(), budget.warnThresholds.end());
    // Cap 20, 9 spent and 1 estimated give 0.5, which meets a smallest threshold of 0.5 and warns.
    const double fraction = projected / cap;
    return smallest <= fraction ? AIBudgetDecision::warn(fraction) : AIBudgetDecision::allow();
}

} // namespace zarvo::AIBudgetGate
