/*
 * Runs people loads, message previews and report runs on a thread pool and publishes their results
 * on the main thread. A report run goes through generate(), one pool job and finishRun(); the job
 * first publishes part of its sample, then asks the model and hands over one outcome. The
 * generation number taken at the start ties a run to the screen it was started for, and
 * clearReport() breaks that tie. Pool jobs work on copied values and touch the controller only
 * after returning to the main thread.
 */
#include "labs/eq/EQController.h"

#include "aiusage/AIBudgetPrecheck.h"
#include "aiusage/AIUsageLedger.h"
#include "analytics/AnalyticsClient.h"
#include "core/PoolJob.h"
#include "core/SystemClock.h"
#include "labs/eq/EQContextDepthText.h"
#include "labs/eq/EQLLMClient.h"
#include "labs/eq/EQReportPrompt.h"
#include "labs/eq/EQScanner.h"
#include "preferences/LabModelPreferences.h"

#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace zarvo {

namespace {

const QString kLabValue = QStringLiteral("eq");

const SystemClock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

// The category of a failed run. The pipeline's own errors are known by their kind (the
// database sentence names no privacy grant here, the unreadable-reply sentence no decoding);
// the rest by their text.
AnalyticsErrorCategory categoryOf(const EQError &error)
{
    switch (error.kind) {
    case EQError::Kind::SqliteOpen:
        return AnalyticsErrorCategory::fullDiskAccess;
    case EQError::Kind::NoAPIKey:
        return AnalyticsErrorCategory::missingAPIKey;
    case EQError::Kind::InvalidResponse:
        return AnalyticsErrorCategory::invalidResponse;
    default:
        return AnalyticsClient::errorCategory(error.userFacingText());
    }
}

} // namespace

EQController::EQController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

EQController::~EQController() = default;

QDateTime EQController::now() const
{
    // The cast gives both branches the common type const Clock &, so the conditional binds to a
    // clock by reference.
    return (m_deps.clock ? *m_deps.clock : static_cast<const Clock &>(systemClock())).now();
}

qint64 EQController::elapsedMs() const
{
    return (m_deps.clock ? *m_deps.clock : static_cast<const Clock &>(systemClock())).elapsedMs();
}

QString EQController::statusLabel() const
{
    return m_status.label(now());
}

AnalyticsClient &EQController::analytics() const
{
    return m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
}

QThreadPool *EQController::pool() const
{
    return m_deps.pool ? m_deps.pool : PoolJob::applicationPool();
}

QString EQController::readingText(EQContextDepth depth, const QString &displayName)
{
    return QStringLiteral("Reading ") + EQContextDepthText::label(depth).toLower() + QStringLiteral(" context with ")
        + displayName + QStringLiteral("...");
}

// Emits even when the new status equals the old one, unlike setBusy() and setReport().
void EQController::setStatus(const EQStatus &status)
{
    m_status = status;
    emit statusChanged();
}

void EQController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void EQController::setMessages(const QList<EQMessage> &messages)
{
    m_messages = messages;
    emit messagesChanged();
}

void EQController::setReport(const QString &report)
{
    if (m_report == report)
        return;
    m_report = report;
    emit reportChanged();
}

void EQController::loadPeople()
{
    setStatus(EQStatus::loading(QString::fromLatin1(kLoadingPeople)));
    // The controller may be destroyed while the job runs. The job only carries this weak pointer
    // along, and the main-thread callback tests it before use.
    QPointer<EQController> self(this);
    const EQPaths paths = m_deps.paths;
    PoolJob::start(pool(), [self, paths] {
        EQResult<QList<EQPerson>> loaded = EQScanner::loadPeople(paths, EQScanner::kPeopleLimit);
        PoolJob::toMainThread([self, loaded] {
            if (!self)
                return;
            // After a failed load the earlier people list stays in place and only the status tells
            // of the failure.
            if (loaded) {
                self->m_people = *loaded.value;
                emit self->peopleChanged();
                self->setStatus(EQStatus::idle());
            } else {
                self->setStatus(EQStatus::failed(loaded.error->userFacingText()));
            }
            emit self->peopleLoadFinished(bool(loaded));
        });
    });
}

void EQController::preview(const std::optional<EQPerson> &person)
{
    // Without a person the preview is emptied at once, and previewFinished is emitted before this
    // call returns.
    if (!person) {
        setMessages({});
        emit previewFinished();
        return;
    }
    QPointer<EQController> self(this);
    const EQPaths paths = m_deps.paths;
    const qint64 chatID = person->id;
    PoolJob::start(pool(), [self, paths, chatID] {
        EQResult<QList<EQMessage>> loaded
            = EQScanner::loadMessages(paths, chatID, EQScanner::kPreviewLimit, std::nullopt);
        // A failed read becomes an empty preview; its error is not passed to the status.
        const QList<EQMessage> messages = loaded ? *loaded.value : QList<EQMessage> {};
        PoolJob::toMainThread([self, messages] {
            if (!self)
                return;
            self->setMessages(messages);
            emit self->previewFinished();
        });
    });
}

void EQController::clearReport()
{
    // The run in flight is not stopped. Its captured number no longer matches, so it publishes no
    // messages, report or status, but the busy flag stays set until finishRun() clears it.
    ++m_reportGeneration;
    setReport(QString());
    setStatus(EQStatus::idle());
}

// Refuses on the first failed check, otherwise sets the loading state and starts one pool job.
// What the job needs from the controller is captured here on the main thread, so later changes to
// the selected person or the question do not alter a run under way.
void EQController::generate(
    const std::optional<EQPerson> &person, const QString &relationship, EQContextDepth depth, const QString &prompt)
{
    // The checks, in order; each refusal changes only the status.
    if (!person) {
        setStatus(EQStatus::failed(EQError::noPerson().userFacingText()));
        return;
    }
    const std::optional<LabModelSelection> selection
        = m_deps.preferences ? m_deps.preferences->clientSelection(AILab::Eq) : std::nullopt;
    if (!selection) {
        setStatus(EQStatus::failed(EQError::noAPIKey().userFacingText()));
        return;
    }
    const QString question = prompt.trimmed();
    if (question.isEmpty()) {
        setStatus(EQStatus::failed(QString::fromLatin1(kEmptyQuestion)));
        return;
    }
    // Dereferencing the preferences relies on the selection check above: without preferences there
    // is no selection, and the method has already returned.
    if (!AIBudgetPrecheck::allow(AILab::Eq, m_deps.ledger, *m_deps.preferences)) {
        setStatus(EQStatus::failed(QString::fromLatin1(AIBudgetPrecheck::kBudgetReachedMessage)));
        return;
    }

    const QString trimmedRelationship = relationship.trimmed();
    const QString relationshipText
        = trimmedRelationship.isEmpty() ? QStringLiteral("Unspecified") : trimmedRelationship;
    setBusy(true);
    // Clears the old report without raising the generation, so the number captured below is still
    // the current one when the run starts.
    setReport(QString());
    setStatus(EQStatus::loading(readingText(depth, person->displayName)));
    // Serves only the duration sent to analytics; the wall-clock time in `started` is what the
    // sample load receives.
    const qint64 startedMs = elapsedMs();
    analytics().safeCapture(AnalyticsEvent::labScanStarted,
        { { AnalyticsProperty::lab, AnalyticsValue::string(kLabValue) } });

    const EQLLMClient client { selection->provider, selection->apiKey, selection->modelID, m_deps.ledger, m_deps.hosts };
    const quint64 generation = m_reportGeneration;
    const EQPaths paths = m_deps.paths;
    const EQPerson chosen = *person;
    const QDateTime started = now();
    QPointer<EQController> self(this);
    PoolJob::start(pool(),
        [self, client, generation, paths, chosen, depth, relationshipText, question, started, startedMs] {
            // The lambda is called on the spot, so each early return inside it becomes the outcome
            // and the code after it posts to finishRun() in every case. The written return type is
            // needed because the returns mix EQError, EQResult and QString.
            const EQResult<QString> outcome = [&]() -> EQResult<QString> {
                EQResult<QList<EQMessage>> sample
                    = EQScanner::loadContextMessages(paths, chosen.id, depth, started);
                if (!sample)
                    return *sample.error;
                if (sample.value->isEmpty())
                    return EQError::noMessages();
                // Only the last eight messages go to the screen, while the prompt gets the whole
                // sample. A sample of 260 is cut from index 252; one of 5 gives max(0, -3) = 0 and
                // is shown whole.
                const QList<EQMessage> shown
                    = sample.value->mid(std::max<qsizetype>(0, sample.value->size() - kShownSampleMessages));
                PoolJob::toMainThread([self, generation, shown] {
                    // Compared when the callback runs, not when it is posted, so a clearReport()
                    // in between still keeps the sample off the screen.
                    if (!self || self->m_reportGeneration != generation)
                        return;
                    self->setMessages(shown);
                    self->setStatus(EQStatus::loading(QString::fromLatin1(kAsking)));
                });
                const QString text = EQReportPrompt::make(
                    chosen, relationshipText, depth, question, chosen.messageCount, *sample.value);
                EQResult<QString> reply = client.send(text, EQLLMClient::kMaxTokens);
                // A failed call is passed on with its own error, which later supplies both the
                // status text and the analytics category.
                if (!reply)
                    return reply;
                const QString report = reply.value->trimmed();
                // A reply of nothing but whitespace counts as a failure, so an empty report is
                // never published as a success.
                if (report.isEmpty())
                    return EQError::invalidResponse();
                return report;
            }();
            PoolJob::toMainThread([self, generation, outcome, startedMs] {
                if (self)
                    self->finishRun(generation, outcome, startedMs);
            });
        });
}

// Ends every run, dropped ones included. A run started at generation 3 and cleared once meets 4
// here: report and status stay untouched, yet the busy flag is reset and the analytics event is
// still sent. Skipping those for a dropped run would leave the controller busy.
void EQController::finishRun(quint64 generation, const EQResult<QString> &outcome, qint64 startedMs)
{
    const bool current = generation == m_reportGeneration;
    if (outcome) {
        if (current) {
            setReport(*outcome.value);
            setStatus(EQStatus::ready(now()));
        }
        setBusy(false);
        analytics().safeCapture(AnalyticsEvent::labScanCompleted,
            { { AnalyticsProperty::lab, AnalyticsValue::string(kLabValue) },
                { AnalyticsProperty::resultCountBucket, AnalyticsValue::string(QStringLiteral("1_5")) },
                { AnalyticsProperty::durationBucket,
                    AnalyticsValue::string(AnalyticsClient::durationBucket(elapsedMs() - startedMs)) } });
    } else {
        // The report needs no reset here, since generate() emptied it when the run began.
        if (current)
            setStatus(EQStatus::failed(outcome.error->userFacingText()));
        setBusy(false);
        analytics().safeCapture(AnalyticsEvent::labScanFailed,
            { { AnalyticsProperty::lab, AnalyticsValue::string(kLabValue) },
                { AnalyticsProperty::errorCategory, AnalyticsValue::string(toString(categoryOf(*outcome.error))) } });
    }
    // False also for a run that succeeded but was dropped, so listeners can take true to mean that
    // the report was published.
    emit reportRunFinished(outcome && current);
}

} // namespace zarvo
