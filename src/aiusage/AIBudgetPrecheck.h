#pragma once

#include "preferences/AILab.h"

namespace zarvo {

class AIUsageLedger;
class LabModelPreferences;

// The one budget check before a piece of language-model work (a generation, a scan, a report),
// on the main thread, after the feature's model selection. True: go ahead. False: send nothing;
// the refusal has been recorded in the ledger as a blocked event.
//
// True without looking further when there is no ledger, no cap, or no usable saved key. The
// estimate is one typical call of the lab priced for the selected model (0 without a price),
// against this calendar month's spend across all features.
namespace AIBudgetPrecheck {

[[nodiscard]] bool allow(AILab lab, AIUsageLedger *ledger, const LabModelPreferences &preferences);

// What the features that stop on a refusal show.
inline constexpr const char *kBudgetReachedMessage
    = "Monthly AI budget reached. Raise or pause your cap in the Usage tab to keep going.";

} // namespace AIBudgetPrecheck
} // namespace zarvo
