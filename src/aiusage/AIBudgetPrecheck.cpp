/*
 * Joins the ledger's events and budget, the saved model selection and a price estimate into one
 * call of the gate, and records a refusal in the same ledger. A warning counts as permission here,
 * since only Block returns false.
 */
#include "aiusage/AIBudgetPrecheck.h"

#include "aiusage/AIBudgetGate.h"
#include "aiusage/AIUsageLedger.h"
#include "aiusage/AIUsageSummary.h"
#include "core/IsoDate.h"
#include "preferences/AIUsageEstimate.h"
#include "preferences/LabModelPreferences.h"

namespace zarvo::AIBudgetPrecheck {

bool allow(AILab lab, AIUsageLedger *ledger, const LabModelPreferences &preferences)
{
    if (!ledger || !ledger->database().budget.monthlyCapUSD)
        return true;
    const std::optional<LabModelSelection> selection = preferences.clientSelection(lab);
    if (!selection)
        return true;

    const std::optional<double> priced = AIUsageEstimate::estimatedCost(lab, selection->provider, selection->modelID);
    // Read once, so the month's total and the blocked event's time stamp refer to the same
    // instant.
    const QDateTime now = ledger->now();
    const AIUsageMonthSummary month
        = AIUsageSummary::monthToDate(ledger->database().events, now, ledger->timeZone());
    // A model without a price adds 0, so it is refused only once the recorded spend itself has
    // reached the cap.
    const AIBudgetDecision decision
        = AIBudgetGate::evaluate(month.totalUSD, priced.value_or(0.0), ledger->database().budget);
    if (decision.kind != AIBudgetDecision::Kind::Block)
        return true;

    // Token counts stay empty because no call was made; the cost is what the call was estimated
    // at.
    AIUsageEvent blocked;
    blocked.id = AIUsageEvent::newID();
    blocked.timestamp = IsoDate::format(now);
    blocked.lab = toString(lab);
    blocked.provider = toString(selection->provider);
    blocked.modelID = selection->modelID;
    blocked.costUSD = priced;
    blocked.costBasis = priced ? AICostBasis::Estimated : AICostBasis::UnknownPrice;
    blocked.status = AIUsageStatus::BlockedByBudget;
    ledger->record(blocked);
    return false;
}

} // namespace zarvo::AIBudgetPrecheck
