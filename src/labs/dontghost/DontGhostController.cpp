/*
 * Holds the list of conversations waiting for a reply or a follow-up, fills it from the cache file
 * and from scans, and carries out what the cards ask for. Cache hydration and scans run on a pool
 * with copied inputs and come back to the main thread, where m_token lets only the newest run
 * deliver its result. A new list goes through publish and is then saved by a single-threaded
 * writer. Draft store changes remove cards that already have a pending draft, and ticks refresh
 * the relative times.
 */
#include "labs/dontghost/DontGhostController.h"

#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "core/FutureResult.h"
#include "core/LocaleTime.h"
#include "core/PoolJob.h"
#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "design/TranscriptVariants.h"
#include "drafts/ComposerAutosavePolicy.h"
#include "drafts/DraftSender.h"
#include "drafts/DraftStore.h"
#include "labs/dontghost/DontGhostContactResolver.h"
#include "labs/dontghost/DontGhostDateText.h"
#include "labs/dontghost/DontGhostLLMClient.h"
#include "labs/dontghost/DontGhostScreenPolicy.h"
#include "platform/Defaults.h"
#include "preferences/DiagnosticsStore.h"
#include "preferences/LabModelPreferences.h"
#include "priorities/ThreadPriorityStore.h"

#include <QFuture>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

namespace zarvo {

// What a scan job hands to finishScan. When error is set the two lists are not read.
struct DontGhostController::ScanOutcome {
    std::optional<DontGhostError> error;
    QList<DontGhostSuggestion> current;
    QList<DontGhostSuggestion> cached;
};

namespace {

const QString kLabValue = QStringLiteral("dont_ghost");

QList<DontGhostSuggestion> withoutDismissed(
    const QList<DontGhostSuggestion> &suggestions, const QMap<QString, QString> &dismissals)
{
    QList<DontGhostSuggestion> kept;
    for (const DontGhostSuggestion &s : suggestions)
        if (!DontGhostDismissalStore::isDismissed(s, dismissals))
            kept.append(s);
    return kept;
}

// Counts drafts that have no sent time, whether scheduled or not.
qint64 pendingCount(const DraftList &drafts)
{
    return std::count_if(drafts.begin(), drafts.end(), [](const Draft &d) { return !d.sent_at.has_value(); });
}

// Whole hours, cut off by integer division: 90 minutes gives 1.
QString hoursSince(const QDateTime &when, const QDateTime &now)
{
    return QString::number(when.secsTo(now) / 3600);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Medium date, short time, with the day named when it is today or tomorrow.
QString scheduledTimeText(const QDateTime &when, const QDateTime &now)
{
    // Both dates are taken in local time, so "Today" follows the user's calendar day; near
    // midnight the UTC date can be a different one.
    const QLocale locale;
    const QDateTime local = when.toLocalTime();
    const QDate day = local.date();
    const QDate today = now.toLocalTime().date();
    QString dayText;
    if (day == today)
        dayText = QStringLiteral("Today");
    else if (day == today.addDays(1))
        dayText = QStringLiteral("Tomorrow");
    else if (day == today.addDays(-1))
        dayText = QStringLiteral("Yesterday");
    else
        dayText = locale.toString(day, QStringLiteral("MMM d, yyyy"));
    return dayText + QStringLiteral(" at ") + LocaleTime::shortTime(locale, local.time());
}

// The form in which views receive a suggestion, with a missing sender name or status as an empty
// string. autosaveComposer reads platform, handle, displayName and threadID back out of such a
// map, so these key names must stay the same in both places.
QVariantMap suggestionMap(const DontGhostSuggestion &s)
{
    QVariantList messages;
    for (const DontGhostMessage &m : s.messages)
        messages.append(QVariantMap { { QStringLiteral("fromMe"), m.fromMe },
            { QStringLiteral("senderName"), m.senderName.value_or(QString()) }, { QStringLiteral("body"), m.body },
            { QStringLiteral("sentAt"), m.sentAt } });
    return {
        { QStringLiteral("id"), s.id() },
        { QStringLiteral("threadID"), s.threadID },
        { QStringLiteral("platform"), toString(s.platform) },
        { QStringLiteral("displayName"), s.displayName },
        { QStringLiteral("handle"), s.handle },
        { QStringLiteral("lastInboundAt"), s.lastInboundAt },
        { QStringLiteral("lastMessageAt"), s.lastMessageAt },
        { QStringLiteral("kind"), toString(s.kind) },
        { QStringLiteral("reason"), s.reason },
        { QStringLiteral("confidence"), s.confidence },
        { QStringLiteral("draftText"), s.draftText },
        { QStringLiteral("status"), s.status.value_or(QString()) },
        { QStringLiteral("messages"), messages },
    };
}

} // namespace

DontGhostController::DontGhostController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_cache { m_deps.paths.cacheFile() }
    , m_dismissals { m_deps.paths.dismissalsFile() }
    , m_cacheWriter(std::make_unique<QThreadPool>())
{
    // One thread runs the saves in the order they were queued, so the file ends up with the latest
    // list.
    m_cacheWriter->setMaxThreadCount(1);
    // Qt calls slots in connection order, so the list is filtered before cardChanged tells the
    // cards to read their state again. qOverload picks the form without arguments.
    if (m_deps.drafts)
        connect(m_deps.drafts, &DraftStore::draftsChanged, this, qOverload<>(&DontGhostController::suppressPendingWork));
    if (m_deps.drafts)
        connect(m_deps.drafts, &DraftStore::draftsChanged, this, &DontGhostController::cardChanged);
    if (m_deps.priorities) {
        connect(m_deps.priorities, &ThreadPriorityStore::imessageChanged, this, &DontGhostController::cardChanged);
        connect(m_deps.priorities, &ThreadPriorityStore::whatsappChanged, this, &DontGhostController::cardChanged);
    }
    if (m_deps.ticker)
        connect(m_deps.ticker, &RelativeTimeTicker::ticked, this, &DontGhostController::retellRelativeTimes);
    // Records the starting lines so that recheckAILines signals only a difference from them.
    m_toldAILines = aiLines();
    if (m_deps.loadCacheOnCreate) {
        // Set before loading so that appear does not start the restore a second time.
        m_cacheRestored = true;
        loadCachedResults();
    }
}

QStringList DontGhostController::activityLabels() const
{
    const QDateTime at = now();
    QStringList labels;
    labels.reserve(m_suggestions.size());
    for (const DontGhostSuggestion &s : m_suggestions)
        labels.append(activityLabel(s, at));
    return labels;
}

// Runs on each tick but signals only when a text has changed since it was last told. A label that
// still reads the same causes no signal, and the views are not rebuilt for nothing.
void DontGhostController::retellRelativeTimes()
{
    recheckAILines();
    if (const QString label = statusLabel(); label != m_toldStatusLabel) {
        m_toldStatusLabel = label;
        emit statusChanged();
    }
    if (QStringList labels = activityLabels(); labels != m_toldActivityLabels) {
        m_toldActivityLabels = std::move(labels);
        // The revision goes up before each suggestionsChanged, here and in publish,
        // updateDraftText and mark, so a handler already sees the new number.
        ++m_revision;
        emit suggestionsChanged();
    }
}

// The first appearance restores the cache unless the constructor did. Each appearance filters
// against the current drafts and rechecks the AI lines, since no signal connected here announces a
// changed key or model.
void DontGhostController::appear()
{
    if (!m_cacheRestored) {
        m_cacheRestored = true;
        loadCachedResults();
    }
    suppressPendingWork();
    recheckAILines();
}

DontGhostController::AILines DontGhostController::aiLines() const
{
    return { hasKey(), statusSubtitle(), costLine() };
}

void DontGhostController::recheckAILines()
{
    // Compares key, subtitle and cost together, so one signal covers a change in any of them.
    if (AILines lines = aiLines(); !(lines == m_toldAILines)) {
        m_toldAILines = std::move(lines);
        emit aiLinesChanged();
    }
}

bool DontGhostController::hasKey() const
{
    return m_deps.preferences && m_deps.preferences->clientSelection(AILab::DontGhost).has_value();
}

QString DontGhostController::statusSubtitle() const
{
    return DontGhostScreenPolicy::statusSubtitle(hasKey(), boostEnabled());
}

QString DontGhostController::costLine() const
{
    if (!m_deps.preferences)
        return {};
    return DontGhostScreenPolicy::costLine(m_deps.preferences->clientSelection(AILab::DontGhost), boostEnabled())
        .value_or(QString());
}

QString DontGhostController::emptyTitle() const
{
    return DontGhostScreenPolicy::emptyTitle(m_busy, m_loadingCache, hasRun());
}

QString DontGhostController::emptyMessage() const
{
    return DontGhostScreenPolicy::emptyMessage(m_busy, m_loadingCache, hasRun());
}

DontGhostController::~DontGhostController()
{
    // Lets the queued saves finish, so the last list reaches the file before the writer goes away.
    m_cacheWriter->waitForDone();
}

QDateTime DontGhostController::now() const
{
    return m_deps.now ? m_deps.now() : QDateTime::currentDateTimeUtc();
}

QThreadPool *DontGhostController::pool() const
{
    return m_deps.pool ? m_deps.pool : PoolJob::applicationPool();
}

AnalyticsClient &DontGhostController::analytics() const
{
    return m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
}

void DontGhostController::log(const QString &name, const QVariantMap &metadata) const
{
    if (m_deps.diagnostics)
        m_deps.diagnostics->log(name, metadata);
}

DontGhostScanner::Environment DontGhostController::scanEnvironment() const
{
    return { m_deps.paths, m_deps.whatsApp, now() };
}

bool DontGhostController::boostEnabled() const
{
    return m_deps.preferences ? m_deps.preferences->dontGhostAIBoostEnabled() : false;
}

void DontGhostController::setBoostEnabled(bool enabled)
{
    // Without a defaults store there is nowhere to keep the choice, and setting the present value
    // again must not start a scan.
    if (!m_deps.defaults || boostEnabled() == enabled)
        return;
    // Stored before the signal because boostEnabled asks the preferences and keeps no copy in the
    // controller.
    m_deps.defaults->setValue(QString::fromLatin1(LabModelPreferences::kDontGhostBoostKey), enabled);
    emit boostEnabledChanged();
    recheckAILines();
    // The new scan reads the run's draft store like any other, so its cards are filtered too.
    if (m_status.kind != DontGhostStatus::Kind::Idle)
        refresh();
}

// The user's side of the decision: the boost is on and a model can be used. Whether the budget
// allows the run is a separate check in refresh.
bool DontGhostController::aiRequested() const
{
    return m_deps.preferences && m_deps.preferences->dontGhostAIBoostEnabled()
        && m_deps.preferences->clientSelection(AILab::DontGhost).has_value();
}

QVariantList DontGhostController::suggestionList() const
{
    QVariantList list;
    for (const DontGhostSuggestion &s : m_suggestions)
        list.append(suggestionMap(s));
    return list;
}

void DontGhostController::setStatus(const DontGhostStatus &status)
{
    m_status = status;
    // Remembers the label as told, so the next tick does not announce the same text again.
    m_toldStatusLabel = statusLabel();
    emit statusChanged();
}

void DontGhostController::setBusy(bool busy, bool loadingCache)
{
    // Both flags share one signal, which is sent only when at least one of them changes.
    if (m_busy == busy && m_loadingCache == loadingCache)
        return;
    m_busy = busy;
    m_loadingCache = loadingCache;
    emit busyChanged();
}

// The way a different set of suggestions gets into the list. Replacing m_suggestions invalidates
// pointers from find, which is why the actions work on copies.
void DontGhostController::publish(QList<DontGhostSuggestion> suggestions)
{
    m_suggestions = std::move(suggestions);
    m_toldActivityLabels = activityLabels();
    ++m_revision;
    emit suggestionsChanged();
    const QStringList ids = suggestionIds();
    // Sent only when the identities or their order changed, so a view that follows the ids is left
    // alone when just a text or a time differs.
    if (ids != m_publishedIds) {
        m_publishedIds = ids;
        emit suggestionIdsChanged();
    }
}

QStringList DontGhostController::suggestionIds() const
{
    QStringList ids;
    for (const DontGhostSuggestion &s : m_suggestions)
        ids.append(s.id());
    return ids;
}

// An unknown id gives an empty map, which autosaveComposer in turn ignores. The activity label and
// the preview are added here and are not part of suggestionList.
QVariantMap DontGhostController::suggestion(const QString &id) const
{
    const DontGhostSuggestion *s = find(id);
    if (!s)
        return {};
    QVariantMap map = suggestionMap(*s);
    map.insert(QStringLiteral("activityLabel"), activityLabel(*s, now()));
    map.insert(QStringLiteral("preview"), previewMessages(*s));
    return map;
}

void DontGhostController::saveCacheInBackground(const QList<DontGhostSuggestion> &suggestions)
{
    // The job holds copies of the store and the list and never touches the controller. The time is
    // taken now, not when the job gets its turn.
    PoolJob::start(
        m_cacheWriter.get(), [cache = m_cache, suggestions, at = now()] { cache.save(suggestions, at); });
}

void DontGhostController::flushCacheWrites()
{
    m_cacheWriter->waitForDone();
}

// --- The cache load ---

void DontGhostController::loadCachedResults()
{
    // The file is read on the calling thread; hydration is what moves to the pool. With no rows
    // this returns without a status change or cacheLoadFinished.
    const QList<DontGhostCachedSuggestion> rows = m_cache.load();
    if (rows.isEmpty())
        return;
    // Taking a new token makes any run still in flight stale.
    const quint64 token = ++m_token;
    const QDateTime started = now();
    log(QStringLiteral("dont_ghost.cache_load_started"), { { QStringLiteral("cached_count"), rows.size() } });
    setBusy(m_busy, true);
    setStatus(DontGhostStatus::loading(QString::fromLatin1(kLoadingCache)));

    // The job only carries this pointer along. It is tested and used on the main thread, where it
    // reads as null once the controller is gone.
    QPointer<DontGhostController> self(this);
    const DontGhostScanner::Environment env = scanEnvironment();
    const DontGhostDismissalStore dismissals = m_dismissals;
    PoolJob::start(pool(), [self, token, rows, env, dismissals, started] {
        DontGhostResult<QList<DontGhostSuggestion>> restored = DontGhostScanner::hydrate(env, rows);
        if (restored) {
            // The rows come from an earlier list, so they are checked against the dismissals as
            // they stand now.
            QList<DontGhostSuggestion> kept = withoutDismissed(*restored.value, dismissals.load());
            sortByRecency(kept);
            restored.value = kept;
        }
        PoolJob::toMainThread(
            [self, token, restored, started] {
                // A stale result leaves the flags and the status alone, because the newer run has
                // set its own.
                if (!self || self->m_token != token)
                    return;
                const qint64 duration = started.msecsTo(self->now());
                self->setBusy(self->m_busy, false);
                if (!restored) {
                    self->setStatus(DontGhostStatus::failed(restored.error->userFacingText()));
                    self->log(QStringLiteral("dont_ghost.cache_load_failed"),
                        { { QStringLiteral("error_type"), restored.error->typeName() },
                            { QStringLiteral("duration_ms"), duration } });
                    emit self->cacheLoadFinished(false);
                    return;
                }
                self->publish(*restored.value);
                // Writes back what survived, so rows dropped by hydration or by the dismissals
                // leave the file as well.
                self->saveCacheInBackground(self->m_suggestions);
                // An empty restore returns to idle, and setBoostEnabled does not start a scan from
                // idle.
                self->setStatus(self->m_suggestions.isEmpty() ? DontGhostStatus::idle()
                                                              : DontGhostStatus::ready(self->now()));
                self->log(QStringLiteral("dont_ghost.cache_load_completed"),
                    { { QStringLiteral("result_count"), self->m_suggestions.size() },
                        { QStringLiteral("duration_ms"), duration } });
                emit self->cacheLoadFinished(true);
            });
    });
}

// --- The scan ---

void DontGhostController::refresh()
{
    // Makes every earlier scan or cache load stale; their results are dropped when they arrive.
    const quint64 token = ++m_token;
    const QDateTime started = now();
    // The drafts as they were before the scan reads any messages; finishScan adds the ones present
    // at the end.
    const DraftList snapshot = m_deps.drafts ? m_deps.drafts->drafts() : DraftList {};
    const bool requested = aiRequested();
    log(QStringLiteral("dont_ghost.scan_started"),
        { { QStringLiteral("ai_enabled"), boolText(requested) },
            { QStringLiteral("cached_count"), m_cache.load().size() },
            { QStringLiteral("pending_draft_count"), pendingCount(snapshot) } });
    analytics().safeCapture(AnalyticsEvent::labScanStarted,
        { { AnalyticsProperty::lab, AnalyticsValue::string(kLabValue) } });
    setBusy(true, false);

    // The budget is checked only when AI was asked for. That request also implies that preferences
    // exist, which the dereference depends on.
    const bool aiRuns = requested && AIBudgetPrecheck::allow(AILab::DontGhost, m_deps.ledger, *m_deps.preferences);
    setStatus(DontGhostStatus::loading(QString::fromLatin1(aiRuns ? kScanningWithAI : kScanningOnDevice)));
    const QUuid runID = QUuid::createUuid();
    // An empty selection is what makes the job below skip classification and keep the on-device
    // candidates.
    const std::optional<LabModelSelection> selection
        = aiRuns ? m_deps.preferences->clientSelection(AILab::DontGhost) : std::nullopt;

    QPointer<DontGhostController> self(this);
    const DontGhostScanner::Environment env = scanEnvironment();
    const DontGhostCacheStore cache = m_cache;
    const DontGhostDismissalStore dismissals = m_dismissals;
    const DiagnosticsStore *diagnostics = m_deps.diagnostics;
    const LLMVendorHosts hosts = m_deps.hosts;
    AIUsageRecording *recorder = m_deps.ledger;
    // The job captures copies and reaches the controller only through self on the main thread. The
    // diagnostics and the usage recorder are copied as plain pointers, so those objects must
    // outlive the job.
    PoolJob::start(pool(), [=] {
        auto logLine = [diagnostics](const QString &name, const QVariantMap &metadata) {
            if (diagnostics)
                diagnostics->log(name, metadata);
        };
        ScanOutcome outcome;
        // An inner function called at once, so an early return skips the remaining steps but still
        // reaches the hand-over at the end. Without that hand-over the busy flag would stay set
        // after a failure.
        [&] {
            DontGhostResult<QList<DontGhostSuggestion>> imessage = DontGhostScanner::loadIMessageCandidates(env, aiRuns);
            if (!imessage) {
                outcome.error = imessage.error;
                return;
            }
            // Both platforms have to load: a failure here also drops the iMessage candidates
            // already read.
            DontGhostResult<QList<DontGhostSuggestion>> whatsapp = DontGhostScanner::loadWhatsAppCandidates(env, aiRuns);
            if (!whatsapp) {
                outcome.error = whatsapp.error;
                return;
            }
            QList<DontGhostSuggestion> candidates = *imessage.value;
            candidates.append(*whatsapp.value);
            candidates = withoutDismissed(DontGhostScanner::deduplicateCrossPlatform(candidates), dismissals.load());
            logLine(QStringLiteral("dont_ghost.candidates_loaded"),
                { { QStringLiteral("candidate_count"), candidates.size() } });

            if (selection) {
                // The status belongs to the main thread, and by the time this runs a newer scan
                // may own it, hence the token check.
                PoolJob::toMainThread([self, token] {
                    if (self && self->m_token == token)
                        self->setStatus(DontGhostStatus::loading(QString::fromLatin1(kReasoning)));
                });
                DontGhostLLMClient client { selection->provider, selection->apiKey, selection->modelID,
                    recorder, runID, hosts };
                QList<DontGhostSuggestion> surfaced;
                // mid returns a shorter last batch when the count is not a multiple of the batch
                // size. One failed batch ends the scan with its error, and what earlier batches
                // surfaced is not used.
                for (qsizetype start = 0; start < candidates.size(); start += DontGhostLLMClient::kBatchSize) {
                    const auto batch = candidates.mid(start, DontGhostLLMClient::kBatchSize);
                    DontGhostResult<QList<DontGhostSuggestion>> classified = client.classifyBatch(batch);
                    if (!classified) {
                        outcome.error = classified.error;
                        return;
                    }
                    surfaced.append(*classified.value);
                }
                logLine(QStringLiteral("dont_ghost.ai_classified"),
                    { { QStringLiteral("candidate_count"), surfaced.size() } });
                candidates = surfaced;
            }
            sortByRecency(candidates);
            outcome.current = candidates;
            // A cache that cannot be hydrated is no scan failure: cached stays empty and the fresh
            // results still count.
            if (DontGhostResult<QList<DontGhostSuggestion>> cached = DontGhostScanner::hydrate(env, cache.load()))
                outcome.cached = *cached.value;
        }();
        PoolJob::toMainThread([self, token, outcome, snapshot, started] {
            if (self)
                self->finishScan(token, outcome, snapshot, started.toMSecsSinceEpoch());
        });
    });
}

void DontGhostController::finishScan(
    quint64 token, const ScanOutcome &outcome, const DraftList &snapshot, qint64 startedMs)
{
    // A newer scan or cache load started meanwhile: its result is the one that counts.
    if (token != m_token)
        return;
    const qint64 duration = now().toMSecsSinceEpoch() - startedMs;
    if (outcome.error) {
        // The list already shown stays in place on failure; only the status and the busy flag
        // change.
        setStatus(DontGhostStatus::failed(outcome.error->userFacingText()));
        setBusy(false, m_loadingCache);
        log(QStringLiteral("dont_ghost.scan_failed"),
            { { QStringLiteral("error_type"), outcome.error->typeName() },
                { QStringLiteral("duration_ms"), duration } });
        analytics().safeCapture(AnalyticsEvent::labScanFailed,
            { { AnalyticsProperty::lab, AnalyticsValue::string(kLabValue) },
                { AnalyticsProperty::errorCategory,
                    AnalyticsValue::string(toString(AnalyticsClient::errorCategory(outcome.error->userFacingText()))) } });
        emit scanFinished(false);
        return;
    }
    // The job filtered its own candidates, but a card may have been dismissed while it ran, and
    // the cached part has not been filtered yet.
    const QList<DontGhostSuggestion> merged = withoutDismissed(merge(outcome.current, outcome.cached), m_dismissals.load());
    // Drafts staged while the scan ran count as much as those of the snapshot.
    DraftList drafts = snapshot;
    // Joined, not replaced: a draft pending at the start and sent during the scan still hides its
    // card, because its snapshot copy has no sent time.
    if (m_deps.drafts)
        drafts.append(m_deps.drafts->drafts());
    QList<DontGhostSuggestion> kept = suggestionsExcludingPendingWork(merged, drafts);
    const qsizetype suppressed = merged.size() - kept.size();
    publish(std::move(kept));
    // Reads the member because kept was moved into it.
    saveCacheInBackground(m_suggestions);
    setStatus(DontGhostStatus::ready(now()));
    setBusy(false, m_loadingCache);
    log(QStringLiteral("dont_ghost.scan_completed"),
        { { QStringLiteral("result_count"), m_suggestions.size() },
            { QStringLiteral("current_count"), outcome.current.size() },
            { QStringLiteral("hydrated_cached_count"), outcome.cached.size() },
            { QStringLiteral("suppressed_pending_count"), suppressed }, { QStringLiteral("duration_ms"), duration } });
    analytics().safeCapture(AnalyticsEvent::labScanCompleted,
        { { AnalyticsProperty::lab, AnalyticsValue::string(kLabValue) },
            { AnalyticsProperty::resultCountBucket,
                AnalyticsValue::string(AnalyticsClient::resultCountBucket(m_suggestions.size())) },
            { AnalyticsProperty::durationBucket, AnalyticsValue::string(AnalyticsClient::durationBucket(duration)) } });
    emit scanFinished(true);
}

// --- Rules ---

QList<DontGhostSuggestion> DontGhostController::merge(
    const QList<DontGhostSuggestion> &current, const QList<DontGhostSuggestion> &cached)
{
    QList<DontGhostSuggestion> merged;
    QSet<QString> seen;
    // Current comes first, so for an identity in both lists the fresh suggestion wins. A cached
    // one that this scan did not find stays in the list.
    for (const QList<DontGhostSuggestion> *list : { &current, &cached }) {
        for (const DontGhostSuggestion &s : *list) {
            const QString id = s.id();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            merged.append(s);
        }
    }
    sortByRecency(merged);
    return merged;
}

QString DontGhostController::canonicalHandle(const QString &handle)
{
    return DontGhostContactResolver::canonical(handle);
}

// Removes suggestions that already have an unsent draft, matched by iMessage thread number or by
// canonical handle, and keeps the order of the rest.
QList<DontGhostSuggestion> DontGhostController::suggestionsExcludingPendingWork(
    const QList<DontGhostSuggestion> &suggestions, const DraftList &drafts)
{
    QSet<qint64> threads;
    QSet<QString> handles;
    for (const Draft &d : drafts) {
        if (d.sent_at)
            continue;
        // Thread numbers are compared for iMessage alone, so a draft on the other platform cannot
        // match by number.
        if (d.effectivePlatform() == Platform::IMessage && d.in_reply_to_thread_id)
            threads.insert(*d.in_reply_to_thread_id);
        // Handles are compared across platforms: an unsent WhatsApp draft to a number also hides
        // the iMessage card with the same last ten digits. Empty canonical forms are left out,
        // since they would match each other.
        const QString canonical = canonicalHandle(d.to_handle);
        if (!canonical.isEmpty())
            handles.insert(canonical);
    }
    if ((threads.isEmpty() && handles.isEmpty()) || suggestions.isEmpty())
        return suggestions;
    QList<DontGhostSuggestion> kept;
    for (const DontGhostSuggestion &s : suggestions) {
        if (s.platform == Platform::IMessage && threads.contains(s.threadID))
            continue;
        const QString canonical = canonicalHandle(s.handle);
        if (!canonical.isEmpty() && handles.contains(canonical))
            continue;
        kept.append(s);
    }
    return kept;
}

QList<ContextMessage> DontGhostController::contextMessages(const DontGhostSuggestion &suggestion)
{
    QList<ContextMessage> context;
    // Takes the last kContextMessages in their order. For a shorter transcript the difference is
    // negative, and the clamp to 0 takes all of it.
    const qsizetype start = std::max<qsizetype>(0, suggestion.messages.size() - kContextMessages);
    for (qsizetype i = start; i < suggestion.messages.size(); ++i)
        context.append(suggestion.messages[i].contextMessage());
    return context;
}

void DontGhostController::suppressPendingWork()
{
    if (m_deps.drafts)
        suppressPendingWork(m_deps.drafts->drafts());
}

void DontGhostController::suppressPendingWork(const DraftList &drafts)
{
    QList<DontGhostSuggestion> kept = suggestionsExcludingPendingWork(m_suggestions, drafts);
    // The filter only removes, so an equal size means an unchanged list, and neither a signal nor
    // a save is needed.
    if (kept.size() == m_suggestions.size())
        return;
    log(QStringLiteral("dont_ghost.pending_suppressed"),
        { { QStringLiteral("suppressed_pending_count"), m_suggestions.size() - kept.size() } });
    publish(std::move(kept));
    saveCacheInBackground(m_suggestions);
}

// --- Actions ---

const DontGhostSuggestion *DontGhostController::find(const QString &id) const
{
    for (const DontGhostSuggestion &s : m_suggestions)
        if (s.id() == id)
            return &s;
    return nullptr;
}

void DontGhostController::dismiss(const DontGhostSuggestion &suggestion)
{
    log(QStringLiteral("dont_ghost.dismissed"),
        { { QStringLiteral("kind"), toString(suggestion.kind) },
            { QStringLiteral("age_hours"), hoursSince(suggestion.lastMessageAt, now()) } });
    // Records the time of the last message under the thread number, and does so before the list
    // changes, so a scan finishing later finds the dismissal in the file.
    QMap<QString, QString> map = m_dismissals.load();
    map.insert(QString::number(suggestion.threadID), DontGhostDateText::format(suggestion.lastMessageAt));
    m_dismissals.save(map);
    // A save still waiting in the queue would otherwise run after the removal and write the row
    // back.
    flushCacheWrites();
    m_cache.remove(suggestion.threadID);
    const QString id = suggestion.id();
    QList<DontGhostSuggestion> kept = m_suggestions;
    // The published list is filtered by identity, whereas the file was filtered by thread number.
    kept.removeIf([&](const DontGhostSuggestion &s) { return s.id() == id; });
    m_inlineDrafts.remove(id);
    publish(std::move(kept));
}

// Takes the card away like dismiss but records no dismissal, so a later scan may bring the
// conversation back.
void DontGhostController::markReplied(const DontGhostSuggestion &suggestion)
{
    log(QStringLiteral("dont_ghost.replied"),
        { { QStringLiteral("kind"), toString(suggestion.kind) },
            { QStringLiteral("age_hours"), hoursSince(suggestion.lastMessageAt, now()) } });
    flushCacheWrites();
    m_cache.remove(suggestion.threadID);
    const QString id = suggestion.id();
    QList<DontGhostSuggestion> kept = m_suggestions;
    kept.removeIf([&](const DontGhostSuggestion &s) { return s.id() == id; });
    m_inlineDrafts.remove(id);
    publish(std::move(kept));
}

void DontGhostController::updateDraftText(qint64 threadID, const QString &text)
{
    for (DontGhostSuggestion &s : m_suggestions) {
        if (s.threadID != threadID)
            continue;
        // Edited in place without publish: the identities stay the same, so only
        // suggestionsChanged is sent. A thread number not in the list does nothing.
        s.draftText = text;
        ++m_revision;
        emit suggestionsChanged();
        saveCacheInBackground(m_suggestions);
        return;
    }
}

void DontGhostController::mark(qint64 threadID, const QString &status)
{
    for (DontGhostSuggestion &s : m_suggestions) {
        if (s.threadID != threadID)
            continue;
        // Not saved, because a cache row has no status field. A card that has already left the
        // list is simply not found.
        s.status = status;
        ++m_revision;
        emit suggestionsChanged();
        return;
    }
}

// Stages a reply in the draft store and reports the outcome in the card's status. Nothing is sent
// here. Blank text, a missing store and a refused draft each set a status and return nothing.
std::optional<Draft> DontGhostController::queueDraft(const DontGhostSuggestion &suggestionAsked, const QString &body,
    const std::optional<QDateTime> &scheduledAt, bool approveScheduledDraft)
{
    // A copy: staging publishes the drafts, which can rebuild the list the caller's reference is in.
    const DontGhostSuggestion suggestion = suggestionAsked;
    const QString text = body.trimmed();
    if (text.isEmpty()) {
        mark(suggestion.threadID, QStringLiteral("Write a reply first."));
        return std::nullopt;
    }
    const QList<ContextMessage> context = contextMessages(suggestion);
    const QString source = QString::fromLatin1(kDraftSource);
    auto failed = [&](const QString &description, const QString &type) -> std::optional<Draft> {
        mark(suggestion.threadID, QStringLiteral("Could not queue reply: ") + description);
        log(QStringLiteral("dont_ghost.draft_queue_failed"),
            { { QStringLiteral("schedule"), boolText(scheduledAt.has_value()) },
                { QStringLiteral("error_type"), type } });
        return std::nullopt;
    };
    if (!m_deps.drafts)
        return failed(QStringLiteral("The draft store is not available."), QStringLiteral("DraftStoreError"));

    // WhatsApp drafts are addressed by handle and name alone, while iMessage drafts also take the
    // thread number and a trimmed handle.
    DraftStoreResult<Draft> staged = suggestion.platform == Platform::WhatsApp
        ? m_deps.drafts->createWhatsAppDraft(
            suggestion.handle, suggestion.displayName, text, scheduledAt, approveScheduledDraft, context, source)
        : m_deps.drafts->createIMessageDraft(suggestion.handle.trimmed(), suggestion.displayName,
            suggestion.threadID, text, scheduledAt, approveScheduledDraft, context, source);
    if (!staged)
        return failed(staged.error->description(), QStringLiteral("DraftStoreError"));

    // Staging may already have removed the card through the draft signal, in which case this has
    // no effect. Both texts hold a word that CasperTheme::isPositiveStatus looks for.
    mark(suggestion.threadID,
        scheduledAt ? QStringLiteral("Scheduled reply queued for ") + scheduledTimeText(*scheduledAt, now())
                + QLatin1Char('.')
                    : QStringLiteral("Reply ready. Hold the bubble to send."));
    log(QStringLiteral("dont_ghost.draft_queued"),
        { { QStringLiteral("schedule"), boolText(scheduledAt.has_value()) },
            { QStringLiteral("approve_scheduled"), boolText(approveScheduledDraft) } });
    return *staged.value;
}

void DontGhostController::scheduleDraft(const DontGhostSuggestion &suggestion, const QDateTime &scheduledAt)
{
    // Whole minutes from now, cut off by integer division: 90 seconds gives 1.
    log(QStringLiteral("dont_ghost.schedule_queued"),
        { { QStringLiteral("scheduled_in_minutes"), QString::number(now().secsTo(scheduledAt) / 60) } });
    (void)queueDraft(suggestion, suggestion.draftText, scheduledAt, true);
}

// Offers the same send to callers that need just the remaining draft, and accepts an empty
// callback, which sendNowReporting does not.
void DontGhostController::sendNow(const DontGhostSuggestion &suggestion, const std::optional<Draft> &existingDraft,
    std::function<void(std::optional<Draft>)> done)
{
    sendNowReporting(suggestion, existingDraft, [done](std::optional<Draft> kept, bool) {
        if (done)
            done(std::move(kept));
    });
}

// Calls done with the draft that remains and whether the reply is finished. No draft and false
// means staging failed; a draft and false means it can be tried again or was not marked; no draft
// and true means it went out. done may run before this returns, when staging fails or there is no
// sender.
void DontGhostController::sendNowReporting(const DontGhostSuggestion &suggestion,
    const std::optional<Draft> &existingDraft, std::function<void(std::optional<Draft>, bool sent)> done)
{
    log(QStringLiteral("dont_ghost.send_now_started"),
        { { QStringLiteral("used_existing_draft"), boolText(existingDraft.has_value()) } });
    // An existing draft goes out as staged; the suggestion's current text is used only when a new
    // one has to be made.
    std::optional<Draft> draft = existingDraft;
    if (!draft)
        draft = queueDraft(suggestion, suggestion.draftText, std::nullopt, false);
    if (!draft) {
        done(std::nullopt, false);
        return;
    }
    const QString platform = toString(draft->effectivePlatform());
    if (!m_deps.sender) {
        mark(suggestion.threadID, QStringLiteral("Send failed."));
        log(QStringLiteral("dont_ghost.send_now_failed"),
            { { QStringLiteral("platform"), platform }, { QStringLiteral("has_error"), boolText(false) } });
        done(draft, false);
        return;
    }
    mark(suggestion.threadID, QStringLiteral("Sending reply..."));
    // The suggestion and the draft are captured by value because the list can be rebuilt while the
    // send is under way.
    whenFinished(this, m_deps.sender->sendAsync(*draft), SendResult::endedWithoutResult(),
        [this, suggestion, sent = *draft, platform, done](const SendResult &result) {
            // The service is required as well as ok, since marking the draft as sent takes its
            // value.
            if (result.ok && result.service) {
                // A WhatsApp draft is not marked here; the store is told to refresh instead.
                if (sent.effectivePlatform() == Platform::WhatsApp) {
                    if (m_deps.drafts)
                        m_deps.drafts->refresh();
                } else if (m_deps.drafts) {
                    const DraftStoreStatus marked = m_deps.drafts->markSent(sent.id, now(), *result.service);
                    // The reply has gone out but the store did not record it, so the card stays
                    // with that message and done receives the draft.
                    if (!marked) {
                        mark(suggestion.threadID,
                            QStringLiteral("Sent, but couldn't update the draft file: ")
                                + marked.error->description());
                        done(sent, false);
                        return;
                    }
                }
                markReplied(suggestion);
                log(QStringLiteral("dont_ghost.send_now_completed"),
                    { { QStringLiteral("platform"), platform } });
                done(std::nullopt, true);
                return;
            }
            mark(suggestion.threadID, result.error.value_or(QStringLiteral("Send failed.")));
            log(QStringLiteral("dont_ghost.send_now_failed"),
                { { QStringLiteral("platform"), platform },
                    { QStringLiteral("has_error"), boolText(result.error.has_value()) } });
            done(sent, false);
        });
}

// --- The views' forms, by identity ---

void DontGhostController::dismiss(const QString &id)
{
    // Passes a copy, because dismiss replaces the list that this pointer leads into.
    if (const DontGhostSuggestion *s = find(id))
        dismiss(DontGhostSuggestion(*s));
}

void DontGhostController::markReplied(const QString &id)
{
    if (const DontGhostSuggestion *s = find(id))
        markReplied(DontGhostSuggestion(*s));
}

void DontGhostController::updateDraftText(const QString &id, const QString &text)
{
    if (const DontGhostSuggestion *s = find(id))
        updateDraftText(s->threadID, text);
}

void DontGhostController::queueReply(const QString &id)
{
    if (const DontGhostSuggestion *s = find(id))
        (void)queueDraft(DontGhostSuggestion(*s), s->draftText, std::nullopt, false);
}

void DontGhostController::sendNow(const QString &id)
{
    const DontGhostSuggestion *s = find(id);
    // Ignores a second request for a card while its first send is still running.
    if (!s || m_sending.contains(id))
        return;
    const DontGhostSuggestion suggestion = *s;
    // A draft kept from an earlier attempt is used again, so a retry does not stage a second one.
    const std::optional<Draft> existing
        = m_inlineDrafts.contains(id) ? std::optional<Draft>(m_inlineDrafts.value(id)) : std::nullopt;
    // Has to come before the call below, whose callback can run at once and remove the id.
    // Inserted afterwards, the id would stay and the card would look busy for good.
    m_sending.insert(id);
    cardChanged();
    QPointer<DontGhostController> self(this);
    sendNowReporting(suggestion, existing, [self, id, suggestion](std::optional<Draft> kept, bool sent) {
        if (!self)
            return;
        self->m_sending.remove(id);
        // Keeps an unsent draft for the next attempt. Without one, the entry is cleared.
        if (kept)
            self->m_inlineDrafts.insert(id, *kept);
        else
            self->m_inlineDrafts.remove(id);
        // Only a reply that went out clears the composer and its kept draft: a refused staging
        // keeps the typed text where it is.
        if (sent) {
            if (self->m_deps.drafts) {
                if (const auto composer = composerAutosaveDraft(
                        self->m_deps.drafts->drafts(), suggestion.platform, suggestion.handle))
                    (void)self->m_deps.drafts->discard(composer->id, false);
            }
            emit self->composerCleared(id);
        }
        self->cardChanged();
    });
}

void DontGhostController::scheduleReply(const QString &id, const QDateTime &scheduledAt)
{
    if (const DontGhostSuggestion *s = find(id))
        scheduleDraft(DontGhostSuggestion(*s), scheduledAt);
}

// --- A card's own state ---

void DontGhostController::cardChanged()
{
    // Raised before the signal, so a handler that reads the revision gets the new one.
    ++m_cardRevision;
    emit cardStateChanged();
}

bool DontGhostController::isPriority(const QString &id) const
{
    const DontGhostSuggestion *s = find(id);
    return s && m_deps.priorities && m_deps.priorities->priority(s->platform, s->threadID, s->handle).has_value();
}

void DontGhostController::togglePriority(const QString &id)
{
    const DontGhostSuggestion *s = find(id);
    if (!s || !m_deps.priorities)
        return;
    // Any existing priority is cleared, whatever its level and whoever set it. Otherwise a high
    // one is set, with a reason that follows the card's kind.
    if (m_deps.priorities->priority(s->platform, s->threadID, s->handle)) {
        m_deps.priorities->clearPriority(s->platform, s->threadID, s->handle);
        return;
    }
    m_deps.priorities->setPriority(ThreadPriorityLevel::high, s->platform, s->threadID, s->handle,
        QString::fromLatin1(s->kind == DontGhostKind::FollowUp ? kFollowUpPriorityReason : kOwedReplyPriorityReason),
        QString::fromLatin1(ThreadPriorityEntry::kSetByDontGhost));
}

QString DontGhostController::inlineDraftId(const QString &id) const
{
    const auto found = m_inlineDrafts.constFind(id);
    if (found == m_inlineDrafts.constEnd() || !m_deps.drafts)
        return {};
    // The kept draft is a copy and may have been discarded elsewhere, so its id is given only
    // while the store still lists it.
    for (const Draft &d : m_deps.drafts->drafts())
        if (d.id == found->id)
            return d.id;
    return {};
}

bool DontGhostController::inlineDraftSent(const QString &id) const
{
    const QString draftId = inlineDraftId(id);
    // An id that is not empty also proves that the draft store exists, which the loop below relies
    // on.
    if (draftId.isEmpty())
        return false;
    // Reads the sent time from the store, because the copy kept in m_inlineDrafts does not follow
    // later changes.
    for (const Draft &d : m_deps.drafts->drafts())
        if (d.id == draftId)
            return d.sent_at.has_value();
    return false;
}

bool DontGhostController::isSending(const QString &id) const
{
    return m_sending.contains(id);
}

std::optional<Draft> DontGhostController::composerAutosaveDraft(
    const DraftList &drafts, Platform platform, const QString &handle)
{
    return ComposerAutosavePolicy::findDraft(drafts, platform, handle);
}

// The text a card's composer starts with. A suggestion text that is not blank wins; otherwise the
// autosaved draft for that handle is used and also written into the suggestion, which signals a
// change and saves the cache.
QString DontGhostController::openingText(const QString &id)
{
    const DontGhostSuggestion *s = find(id);
    if (!s)
        return {};
    if (!s->draftText.trimmed().isEmpty() || !m_deps.drafts)
        return s->draftText;
    const auto composer = composerAutosaveDraft(m_deps.drafts->drafts(), s->platform, s->handle);
    if (!composer)
        return s->draftText;
    const QString body = composer->body;
    updateDraftText(s->threadID, body);
    return body;
}

// Takes the card's map instead of an id, so the typed text can be kept after the suggestion has
// left the list. The policy compares the text with any autosaved draft and decides whether to
// update, discard, create or do nothing.
void DontGhostController::autosaveComposer(const QVariantMap &card, const QString &text)
{
    if (!m_deps.drafts || card.isEmpty())
        return;
    // Any platform text other than WhatsApp's, a missing one included, counts as iMessage.
    const Platform platform = card.value(QStringLiteral("platform")).toString() == toString(Platform::WhatsApp)
        ? Platform::WhatsApp
        : Platform::IMessage;
    const QString handle = card.value(QStringLiteral("handle")).toString();
    const QString name = card.value(QStringLiteral("displayName")).toString();
    const qint64 threadID = card.value(QStringLiteral("threadID")).toLongLong();
    const std::optional<Draft> existing = composerAutosaveDraft(m_deps.drafts->drafts(), platform, handle);
    const ComposerAutosavePolicy::Action action = ComposerAutosavePolicy::action(text, existing);
    const QString source = QString::fromLatin1(ComposerAutosavePolicy::kSource);
    // Errors are ignored: the text stays in the suggestion and its cache either way.
    switch (action.kind) {
    case ComposerAutosavePolicy::Action::Kind::None:
        return;
    case ComposerAutosavePolicy::Action::Kind::Update:
        (void)m_deps.drafts->updateBody(action.id, action.body);
        return;
    case ComposerAutosavePolicy::Action::Kind::Discard:
        (void)m_deps.drafts->discard(action.id, false);
        return;
    case ComposerAutosavePolicy::Action::Kind::Create:
        // A new draft needs someone to go to and something to say.
        if (handle.trimmed().isEmpty() || action.body.trimmed().isEmpty())
            return;
        if (platform == Platform::WhatsApp)
            (void)m_deps.drafts->createWhatsAppDraft(
                handle, name, action.body.trimmed(), std::nullopt, false, std::nullopt, source);
        else
            (void)m_deps.drafts->createIMessageDraft(
                handle.trimmed(), name, threadID, action.body.trimmed(), std::nullopt, false, std::nullopt, source);
        return;
    }
}

QDateTime DontGhostController::defaultScheduleTime() const
{
    return now().addSecs(3600);
}

// A follow-up counts from the last message of the thread, an owed reply from the last one
// received.
QString DontGhostController::activityLabel(const DontGhostSuggestion &suggestion, const QDateTime &now)
{
    if (suggestion.kind == DontGhostKind::FollowUp)
        return QStringLiteral("You wrote last ") + RelativeDatePhrase::shortPhrase(suggestion.lastMessageAt, now);
    return QStringLiteral("Last from them ") + RelativeDatePhrase::shortPhrase(suggestion.lastInboundAt, now);
}

QVariantList DontGhostController::previewMessages(const DontGhostSuggestion &suggestion)
{
    QVariantList preview;
    const qsizetype start = std::max<qsizetype>(0, suggestion.messages.size() - kPreviewMessages);
    for (qsizetype i = start; i < suggestion.messages.size(); ++i) {
        const DontGhostMessage &m = suggestion.messages[i];
        QVariantMap message = TranscriptVariants::toVariant(m.contextMessage());
        // Names the sender at the top of the preview and where they resume after one of the user's
        // own messages: them, them, me, them gives true, false, false, true. Testing i == start
        // first keeps the index i - 1 from reaching below the list.
        message.insert(QStringLiteral("showSender"), !m.fromMe && (i == start || suggestion.messages[i - 1].fromMe));
        preview.append(message);
    }
    return preview;
}

} // namespace zarvo
