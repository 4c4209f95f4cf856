#pragma once

#include "aiclient/LLMUsageReporting.h"

#include <QObject>

namespace zarvo {

class AIUsageLedger;

// Prices every answered language-model call of the request layer into the run's usage ledger.
// A child of the ledger, so it goes with it; the request threads call it, and the event is
// recorded on the main thread (nothing once the ledger is gone).
class LedgerUsageReporting final : public QObject, public LLMUsageReporting {
    Q_OBJECT

public:
    explicit LedgerUsageReporting(AIUsageLedger &ledger);

    void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID) override;

    // The reporting that belongs to a ledger made by the composition; none for anything else.
    static LLMUsageReporting *of(QObject &usageLedger);

private:
    AIUsageLedger &m_ledger;
};

} // namespace zarvo
