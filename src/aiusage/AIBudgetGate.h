#pragma once

#include "aiusage/AIBudgetDecision.h"
#include "aiusage/AIUsageBudget.h"

namespace zarvo {

// The pure budget decision on numbers. With no cap, or a cap not above 0 (NaN included),
// everything is allowed. A negative or NaN estimate counts as 0. With enforce on, a
// month-to-date at or above the cap, or a projection above it, blocks; a projection exactly
// at the cap passes. Otherwise it warns once projected / cap reaches the smallest threshold.
namespace AIBudgetGate {

[[nodiscard]] AIBudgetDecision evaluate(
    double monthToDateUSD, double estimatedNextCallUSD, const AIUsageBudget &budget);

} // namespace AIBudgetGate
} // namespace zarvo
