#pragma once

#include "aiusage/AIUsageEvent.h"
#include "preferences/AILab.h"
#include "preferences/VadivozArireProvider.h"

#include <QUuid>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

class AIUsageRecording;

// Turns one answered (2xx) language-model call into a priced usage event for the ledger.
namespace AIUsageReporter {

// Reads the token counts on the calling thread, then prices, stamps and records the event in a
// task on the main thread; the caller does not wait. A null recorder does nothing at all (the
// reply is not even read). When the recorder is a QObject that is gone by then, nothing is
// recorded. The clients pass AIUsageStatus::Ok.
void report(AIUsageRecording *recorder, AILab lab, VadivozArireProvider provider, const QString &modelID,
    const nlohmann::json &responseRoot, std::optional<QUuid> runID, AIUsageStatus status);

// The event that report() records, built at `now` (exposed for the clients' tests and the
// bench). No price: unknown_price without a cost; a price and both counts: exact; a price and a
// missing count: the lab's typical call, estimated, with the count that is present kept.
[[nodiscard]] AIUsageEvent makeEvent(AILab lab, VadivozArireProvider provider, const QString &modelID,
    std::optional<qint64> inputTokens, std::optional<qint64> outputTokens, std::optional<QUuid> runID,
    AIUsageStatus status, const QDateTime &now);

} // namespace AIUsageReporter
} // namespace zarvo
