/*
 * Turns a finished model call into a usage event and hands it to the recorder on the main thread.
 * report() reads the token counts on the calling thread, then posts a task that builds the event
 * with makeEvent() and records it. makeEvent() picks the cost basis from whether the model has a
 * price and whether both counts are known.
 */
#include "aiusage/AIUsageReporter.h"

#include "aiusage/AITokenUsageParser.h"
#include "aiusage/AIUsageRecording.h"
#include "core/IsoDate.h"
#include "core/PoolJob.h"
#include "preferences/AIUsageEstimate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace zarvo::AIUsageReporter {

AIUsageEvent makeEvent(AILab lab, VadivozArireProvider provider, const QString &modelID,
    std::optional<qint64> inputTokens, std::optional<qint64> outputTokens, std::optional<QUuid> runID,
    AIUsageStatus status, const QDateTime &now)
{
    AIUsageEvent event;
    event.id = AIUsageEvent::newID();
    event.timestamp = IsoDate::format(now);
    event.lab = toString(lab);
    event.provider = toString(provider);
    event.modelID = modelID;
    event.inputTokens = inputTokens;
    event.outputTokens = outputTokens;
    event.status = status;
    if (runID)
        event.runID = runID->toString(QUuid::WithoutBraces).toUpper();

    const std::optional<AIUsageEstimate::Pricing> price = AIUsageEstimate::pricing(provider, modelID);
    // Without a price the cost stays empty, which keeps an unknown cost distinct from a cost of 0.
    if (!price) {
        event.costBasis = AICostBasis::UnknownPrice;
    } else if (inputTokens && outputTokens) {
        // Prices are per million tokens: 2000 in at 3 and 500 out at 15 cost 0.006 + 0.0075 =
        // 0.0135.
        event.costUSD = double(*inputTokens) / 1'000'000.0 * price->inputPerMillion
            + double(*outputTokens) / 1'000'000.0 * price->outputPerMillion;
        event.costBasis = AICostBasis::Exact;
    } else {
        // With only one count reported, the whole cost comes from the typical call; the reported
        // count is stored but does not affect the price.
        event.costUSD = AIUsageEstimate::estimatedCost(lab, provider, modelID);
        event.costBasis = AICostBasis::Estimated;
    }
    return event;
}

void report(AIUsageRecording *recorder, AILab lab, VadivozArireProvider provider, const QString &modelID,
    const nlohmann::json &responseRoot, std::optional<QUuid> runID, AIUsageStatus status)
{
    if (!recorder)
        return;
    // Extracted before posting, so the task carries two small values and the reply need not
    // outlive this call.
    const AITokenUsageParser::Tokens tokens = AITokenUsageParser::tokens(responseRoot);
    QObject *app = QCoreApplication::instance();
    if (!app)
        return;
    // A recorder that is a QObject (the ledger) is followed, so a task that runs after it is
    // gone records nothing.
    auto *asObject = dynamic_cast<QObject *>(recorder);
    QPointer<QObject> guard(asObject);
    // A null guard alone is ambiguous: the recorder may have been destroyed or may never have been
    // a QObject. The flag tells these apart; a recorder that is not a QObject must itself outlive
    // the task.
    const bool guarded = asObject != nullptr;
    PoolJob::toMainThread([=] {
        if (guarded && !guard)
            return;
        // The time stamp is taken when the task runs, from the system clock and not from the
        // ledger's own.
        recorder->record(makeEvent(lab, provider, modelID, tokens.inputTokens, tokens.outputTokens, runID,
            status, QDateTime::currentDateTimeUtc()));
    });
}

} // namespace zarvo::AIUsageReporter
