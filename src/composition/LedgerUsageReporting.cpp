/*
 * Passes each answered call on to the usage reporter with the ledger and an Ok status, and finds
 * the forwarding object again from the ledger alone.
 */
#include "composition/LedgerUsageReporting.h"

#include "aiusage/AIUsageLedger.h"
#include "aiusage/AIUsageReporter.h"

namespace zarvo {

// Being the ledger's child is also what lets `of` find this object.
LedgerUsageReporting::LedgerUsageReporting(AIUsageLedger &ledger)
    : QObject(&ledger)
    , m_ledger(ledger)
{
    setObjectName(QStringLiteral("usageReporting"));
}

void LedgerUsageReporting::reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
    const nlohmann::json &responseRoot, const std::optional<QUuid> &runID)
{
    AIUsageReporter::report(&m_ledger, lab, provider, modelID, responseRoot, runID, AIUsageStatus::Ok);
}

LLMUsageReporting *LedgerUsageReporting::of(QObject &usageLedger)
{
    // Only direct children count; the result is null when there is none.
    return usageLedger.findChild<LedgerUsageReporting *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace zarvo
