/*
 * Runs a deep read from request to displayed result. generate() does its checks and reads the
 * preferences on the main thread, then hands copies of everything the run needs to one pool task,
 * which scans, asks the model, parses the reply and writes the cache. The task touches the
 * controller only through callbacks posted to the main thread, where finish() sets the final
 * state, clears the busy flag, reports analytics and emits runFinished. An error at any stage
 * skips the remaining ones and becomes the failed state's text.
 */
#include "labs/deepread/DeepReadController.h"

#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "core/PoolJob.h"
#include "core/SystemClock.h"
#include "labs/deepread/DeepReadCacheFile.h"
#include "labs/deepread/DeepReadLLMClient.h"
#include "labs/deepread/DeepReadParser.h"
#include "labs/deepread/DeepReadPrompt.h"
#include "labs/deepread/DeepReadScanner.h"

#include <QThreadPool>

namespace zarvo {

namespace {

const QString kAnalyticsLab = QStringLiteral("chatterfold_deep_read");

} // namespace

DeepReadController::DeepReadController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (m_deps.cacheFile.isEmpty())
        m_deps.cacheFile = DeepReadCacheFile::defaultPath();
    // A clock passed in stays the caller's: the empty deleter keeps the shared pointer from
    // destroying it. It must therefore outlive any running task, not just the controller.
    if (m_deps.clock)
        m_clock = std::shared_ptr<const Clock>(m_deps.clock, [](const Clock *) {});
    else
        m_clock = std::make_shared<SystemClock>();
    // Assigned directly rather than through setState(), since nothing can be connected to the
    // signals during construction.
    if (const std::optional<DeepReadInsights> cached = DeepReadCacheFile::load(m_deps.cacheFile))
        m_state = State::ready(*cached);
}

DeepReadController::~DeepReadController() = default;

void DeepReadController::setUsageLedger(AIUsageLedger *ledger)
{
    // Held through a QPointer, so the ledger reads as null once it has been destroyed.
    m_ledger = ledger;
}

AIUsageLedger *DeepReadController::usageLedger() const
{
    return m_ledger.data();
}

AnalyticsClient &DeepReadController::analytics() const
{
    return m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
}

QThreadPool *DeepReadController::pool() const
{
    return m_deps.pool ? m_deps.pool : PoolJob::applicationPool();
}

QString DeepReadController::stateKind() const
{
    switch (m_state.kind) {
    case State::Kind::Loading:
        return QStringLiteral("loading");
    case State::Kind::Ready:
        return QStringLiteral("ready");
    case State::Kind::Failed:
        return QStringLiteral("failed");
    case State::Kind::Idle:
        break;
    }
    return QStringLiteral("idle");
}

QVariantMap DeepReadController::insightsMap() const
{
    if (!m_state.insights)
        return {};
    const DeepReadInsights &i = *m_state.insights;
    return {
        { QStringLiteral("traits"), i.voice.traits },
        { QStringLiteral("summary"), i.voice.summary },
        { QStringLiteral("headline"), i.ghosting.headline },
        { QStringLiteral("roast"), i.ghosting.roast },
        { QStringLiteral("archetype"), i.vibe.archetype },
        { QStringLiteral("evidence"), i.vibe.evidence },
        { QStringLiteral("score"), i.rorivazir.score },
        { QStringLiteral("oneLiner"), i.rorivazir.oneLiner },
        { QStringLiteral("generatedAt"), i.generatedAt },
        { QStringLiteral("modelID"), i.modelID },
    };
}

void DeepReadController::setState(State state)
{
    // The comparison covers text and insights as well as the kind, so moving from the reading text
    // to the asking text still notifies, while setting an equal state does not.
    if (m_state == state)
        return;
    m_state = std::move(state);
    emit stateChanged();
}

void DeepReadController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void DeepReadController::storeCache(const DeepReadInsights &insights, const QString &path)
{
    DeepReadCacheFile::store(insights, path);
}

QString DeepReadController::userFacingError(const DeepReadError &error)
{
    return error.userFacingText();
}

DeepReadController::Completer DeepReadController::defaultCompleter(
    std::optional<LabModelSelection> selection, LLMVendorHosts hosts)
{
    // The selection and hosts are captured by value because this runs on a worker thread, where
    // the preferences must not be read. A missing selection surfaces as a no-key error only when
    // the completer is called, after the scan.
    return [selection = std::move(selection), hosts = std::move(hosts)](
               const DeepReadStats &stats, AIUsageRecording *recorder) -> DeepReadResult<DeepReadCompletion> {
        if (!selection)
            return DeepReadError::noAPIKey();
        const DeepReadLLMClient client { selection->provider, selection->apiKey, selection->modelID, recorder,
            hosts };
        DeepReadResult<QString> text = client.complete(DeepReadPrompt::prompt(stats));
        if (!text)
            return *text.error;
        return DeepReadCompletion { *text.value, selection->modelID };
    };
}

void DeepReadController::generate(bool force)
{
    if (m_busy)
        return;
    if (!force && m_state.kind == State::Kind::Ready)
        return;
    // The budget check runs before the busy flag is set, so a refusal only changes the state: no
    // task starts, and neither analytics nor runFinished follows. Without preferences the check is
    // skipped.
    if (m_deps.preferences
        && !AIBudgetPrecheck::allow(AILab::DeepRead, m_ledger.data(), *m_deps.preferences)) {
        setState(State::failed(QString::fromLatin1(AIBudgetPrecheck::kBudgetReachedMessage)));
        return;
    }

    // Busy is set before the state, so a stateChanged handler that calls generate() again is
    // turned away.
    setBusy(true);
    setState(State::loading(QString::fromUtf8(kReadingText)));
    const qint64 startedMs = m_clock->elapsedMs();
    analytics().safeCapture(AnalyticsEvent::labScanStarted,
        { { AnalyticsProperty::lab, AnalyticsValue::string(kAnalyticsLab) } });

    Scanner scanner = m_deps.scanner;
    if (!scanner) {
        // The time is fixed here, so the 365-day window ends at the moment of the request and not
        // when a pool thread becomes free.
        const QDateTime now = m_clock->now();
        scanner = [now] { return DeepReadScanner().scan(kWindowDays, now); };
    }
    Completer completer = m_deps.completer;
    if (!completer) {
        completer = defaultCompleter(
            m_deps.preferences ? m_deps.preferences->clientSelection(AILab::DeepRead) : std::nullopt,
            m_deps.hosts);
    }
    AIUsageRecording *recorder = m_ledger.data();
    const QString cacheFile = m_deps.cacheFile;
    const std::shared_ptr<const Clock> clock = m_clock;
    // The controller may be destroyed during a run. This pointer is tested only in the main-thread
    // callbacks, never on the worker.
    QPointer<DeepReadController> self(this);
    PoolJob::start(pool(), [self, scanner, completer, recorder, cacheFile, clock, startedMs] {
        // The inner lambda is called at once, so every early return ends up in the one outcome
        // that is passed to finish().
        const DeepReadResult<DeepReadInsights> outcome = [&]() -> DeepReadResult<DeepReadInsights> {
            DeepReadResult<DeepReadStats> stats = scanner();
            if (!stats)
                return *stats.error;
            // Checked before the model is asked, so a short history costs no request: 24 messages
            // end the run here, 25 go on.
            if (stats.value->totalMessages < kMinimumMessages)
                return DeepReadError::notEnoughHistory();
            PoolJob::toMainThread([self] {
                if (self)
                    self->setState(State::loading(QString::fromUtf8(kAskingText)));
            });
            DeepReadResult<DeepReadCompletion> reply = completer(*stats.value, recorder);
            if (!reply)
                return *reply.error;
            DeepReadResult<DeepReadInsights> insights
                = DeepReadParser::parse(reply.value->text, reply.value->modelID, clock->now());
            // The write uses only the copied path, so a finished reply is cached even if the
            // controller is gone by then, and the next one loads it.
            if (insights)
                storeCache(*insights.value, cacheFile);
            return insights;
        }();
        PoolJob::toMainThread([self, outcome, startedMs] {
            if (self)
                self->finish(outcome, startedMs);
        });
    });
}

void DeepReadController::finish(const DeepReadResult<DeepReadInsights> &outcome, qint64 startedMs)
{
    if (outcome) {
        // The state and busy flag are settled before runFinished is emitted, so its handler sees
        // the final result and may start another run.
        setState(State::ready(*outcome.value));
        setBusy(false);
        analytics().safeCapture(AnalyticsEvent::labScanCompleted,
            { { AnalyticsProperty::lab, AnalyticsValue::string(kAnalyticsLab) },
                { AnalyticsProperty::resultCountBucket, AnalyticsValue::string(QStringLiteral("1_5")) },
                { AnalyticsProperty::durationBucket,
                    AnalyticsValue::string(
                        AnalyticsClient::durationBucket(m_clock->elapsedMs() - startedMs)) } });
        emit runFinished(true);
        return;
    }
    // A result without a value was built from an error, so the error is present here.
    setState(State::failed(userFacingError(*outcome.error)));
    setBusy(false);
    analytics().safeCapture(AnalyticsEvent::labScanFailed,
        { { AnalyticsProperty::lab, AnalyticsValue::string(kAnalyticsLab) },
            { AnalyticsProperty::errorCategory,
                AnalyticsValue::string(
                    toString(AnalyticsClient::errorCategory(outcome.error->description()))) } });
    emit runFinished(false);
}

} // namespace zarvo
