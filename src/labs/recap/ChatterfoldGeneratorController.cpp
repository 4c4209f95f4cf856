/*
 * Starts the recap engine as a child process and turns its end into a state and an analytics
 * event. generate resolves the engine, enters the generating state and starts a job under a fresh
 * context object; the job's callback leads to finishRun, which lets the context go and sets done
 * or failed. State changes go through setState, which signals them, and the URL getters read from
 * that same state. Restoring an earlier page takes a shorter path, from a check on disk straight
 * to done.
 */
#include "labs/recap/ChatterfoldGeneratorController.h"

#include "analytics/AnalyticsClient.h"
#include "core/AppStoragePaths.h"
#include "core/ProcessRunner.h"
#include "core/QtScheduler.h"
#include "engines/CompanionLocator.h"
#include "engines/EngineMarkerSearch.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace zarvo {

namespace {

constexpr const char *kLab = "chatterfold";

AnalyticsClient::Properties labOnly()
{
    return { { AnalyticsProperty::lab, AnalyticsValue::string(QLatin1String(kLab)) } };
}

} // namespace

ChatterfoldGeneratorController::ChatterfoldGeneratorController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // scheduler() dereferences this one whenever none was injected, so it has to exist before the
    // first run.
    if (!m_deps.scheduler)
        m_ownScheduler = std::make_unique<QtScheduler>();
}

// The run context is a child of this object: destroying it ends the engine's group.
ChatterfoldGeneratorController::~ChatterfoldGeneratorController() = default;

// Under the storage home, beside the exported cards: a launch on a separate home (a
// demonstration) writes nothing of the recap into the user's own Downloads.
QString ChatterfoldGeneratorController::defaultOutputDirectory()
{
    return AppStoragePaths::storageRoot() + QStringLiteral("/Downloads/chatterfold");
}

std::optional<QString> ChatterfoldGeneratorController::defaultBinaryPath()
{
    return CompanionLocator::locate(CompanionLocator::chatterfoldGenerator());
}

QString ChatterfoldGeneratorController::outputDirectory() const
{
    return m_deps.outputDirectory.isEmpty() ? defaultOutputDirectory() : m_deps.outputDirectory;
}

QUrl ChatterfoldGeneratorController::pageUrl() const
{
    return m_state.experience ? m_state.experience->url : QUrl();
}

QUrl ChatterfoldGeneratorController::readAccessDirectory() const
{
    return m_state.experience ? m_state.experience->readAccessDirectory : QUrl();
}

QString ChatterfoldGeneratorController::stateName() const
{
    switch (m_state.kind) {
    case State::Kind::idle:
        return QStringLiteral("idle");
    case State::Kind::generating:
        return QStringLiteral("generating");
    case State::Kind::done:
        return QStringLiteral("done");
    case State::Kind::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

AnalyticsClient &ChatterfoldGeneratorController::analytics() const
{
    return m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
}

Scheduler &ChatterfoldGeneratorController::scheduler() const
{
    return m_deps.scheduler ? *m_deps.scheduler : *m_ownScheduler;
}

void ChatterfoldGeneratorController::setState(State state)
{
    // An equal state emits nothing, so observers hear only of real changes.
    if (state == m_state)
        return;
    // Stored before the signal, so a handler that reads the properties sees the new state.
    m_state = std::move(state);
    emit stateChanged();
}

// Only the page's presence is tested and its content is not read, so includeNames is the caller's
// word and not something learned from the page.
std::optional<ChatterfoldGeneratedExperience> ChatterfoldGeneratorController::existingExperience(
    bool includeNames, const QString &outputDirectory)
{
    const QString page = QDir(outputDirectory).filePath(QLatin1String(ChatterfoldEngineContract::kPageFileName));
    if (!QFileInfo::exists(page))
        return std::nullopt;
    return ChatterfoldGeneratedExperience {
        QUrl::fromLocalFile(page), QUrl::fromLocalFile(QDir(outputDirectory).absolutePath()), includeNames
    };
}

void ChatterfoldGeneratorController::restoreExistingIfIdle(bool includeNames)
{
    if (m_state.kind != State::Kind::idle)
        return;
    if (auto found = existingExperience(includeNames, outputDirectory()))
        setState(State::done(std::move(*found)));
}

void ChatterfoldGeneratorController::exitToIdle()
{
    if (isGenerating())
        return;
    setState(State::idle());
}

void ChatterfoldGeneratorController::preview(const State &state)
{
    setState(state);
}

void ChatterfoldGeneratorController::generate(bool includeNames)
{
    if (isGenerating())
        return;
    // Resolved before the state changes: without an engine the controller goes straight to failed,
    // and neither a started nor a failed event is captured.
    const std::optional<QString> engine = m_deps.binaryResolver ? m_deps.binaryResolver() : defaultBinaryPath();
    if (!engine) {
        setState(State::failed(QLatin1String(ChatterfoldEngineContract::kMissingEngineText), false));
        return;
    }
    // Set before the job starts, so a generate call made from a stateChanged handler already finds
    // a run under way and returns.
    setState(State::generating());
    const qint64 startedMs = scheduler().elapsedMs();
    analytics().safeCapture(AnalyticsEvent::labScanStarted, labOnly());

    const QString folder = outputDirectory();
    // finishRun leaves this null, and deleting null does nothing. A context can still be held here
    // when preview replaced the generating state during a run; deleting it ends that job before
    // the new one begins.
    delete m_runContext;
    m_runContext = new QObject(this);
    QPointer<QObject> context = m_runContext;
    // Holds the folder, names choice and start time this run began with, so finishRun does not
    // depend on what the controller holds by then.
    auto done = [this, context, includeNames, folder, startedMs](const JobResult &result) {
        // Delivered through the context, so this object is alive; a stale context is ignored.
        if (context.data() != m_runContext.data())
            return;
        finishRun(result, includeNames, folder, startedMs);
    };

    // mkpath also succeeds when the folder already exists, so repeated runs pass here.
    if (!QDir().mkpath(folder)) {
        // Reported from the event loop like any other end of a run.
        QMetaObject::invokeMethod(
            context,
            [done, folder] { done(JobResult { std::nullopt, std::nullopt,
                                 QStringLiteral("The folder \u201C%1\u201D couldn't be created.").arg(folder) }); },
            Qt::QueuedConnection);
        return;
    }
    if (m_deps.jobRunner)
        m_deps.jobRunner(*engine, folder, includeNames, context, done);
    else
        defaultJob(*engine, folder, includeNames, context, scheduler(), m_deps.engineTimeoutMs, done);
}

void ChatterfoldGeneratorController::defaultJob(const QString &engine, const QString &outputFolder,
    bool includeNames, QObject *context, Scheduler &scheduler, qint64 timeoutMs, JobDone done)
{
    const QString page = QDir(outputFolder).filePath(QLatin1String(ChatterfoldEngineContract::kPageFileName));
    // Shared by the standard error observer and the completion handler, both of which outlive this
    // call.
    auto marker = std::make_shared<EngineMarkerSearch>(QByteArray(ChatterfoldEngineContract::kChatDbMarker));

    ProcessRequest request;
    request.program = engine;
    request.arguments = ChatterfoldEngineContract::arguments(page, includeNames);
    request.timeoutMs = 0; // the watchdog below runs on the scheduler
    request.killGraceMs = kKillGraceMs;
    request.maxOutputBytes = 0;
    request.stdoutToNull = true;
    request.stderrObserver = [marker](QByteArrayView chunk) { marker->feed(chunk); };
    request.endWithParent = true;

    // The completion handler is built before the timer exists, so it gets a shared slot that is
    // filled with the timer's id further down.
    auto watchdog = std::make_shared<TimerId>();
    // The completion handler uses this pointer after defaultJob has returned, so the scheduler
    // must outlive the run.
    Scheduler *timers = &scheduler;
    ProcessRunner *runner
        = ProcessRunner::run(request, context, [done, marker, page, watchdog, timers](const ProcessResult &result) {
              // Cancelled first, so the timer does not fire for a run that has already ended.
              timers->cancel(*watchdog);
              // The order of the tests matters: a failed start and a timeout keep their own
              // sentences, and only then do the exit status and the marker count. A crashed engine
              // is passed on as -1, which gives the database failure if the marker was found and
              // the sentence with "code -1" if not.
              JobResult out;
              if (result.failedToStart)
                  out.engineFailure = ChatterfoldEngineContract::startFailure(result.errorText);
              else if (result.timedOut)
                  out.engineFailure = ChatterfoldEngineContract::timeoutFailure();
              else if (auto failure = ChatterfoldEngineContract::failureFor(
                           result.exitStatus == ProcessExitStatus::Normal ? result.exitCode : -1, marker->found()))
                  out.engineFailure = std::move(failure);
              else
                  out.pagePath = page;
              done(out);
          });
    // The timer may come due after the runner is gone; the guarded pointer is null then and
    // nothing is stopped. A negative timeout is raised to 0.
    QPointer<ProcessRunner> guarded(runner);
    *watchdog = scheduler.schedule(std::max<qint64>(timeoutMs, 0), runner, [guarded] {
        if (guarded)
            guarded->stop();
    });
}

void ChatterfoldGeneratorController::finishRun(
    const JobResult &result, bool includeNames, const QString &folder, qint64 startedMs)
{
    // The callback that led here may be running inside the context or a runner it owns, so
    // deletion waits for the event loop. The pointer is cleared before setState because a
    // stateChanged handler may call generate, which deletes at once whatever context is still
    // held.
    if (m_runContext) {
        m_runContext->deleteLater();
        m_runContext = nullptr;
    }
    if (result.pagePath) {
        setState(State::done({ QUrl::fromLocalFile(*result.pagePath),
            QUrl::fromLocalFile(QDir(folder).absolutePath()), includeNames }));
        // Measured on the same scheduler clock as startedMs: a start at 1000 and an end at 61000
        // give 60000 ms. A negative difference counts as 0.
        const qint64 elapsed = std::max<qint64>(0, scheduler().elapsedMs() - startedMs);
        analytics().safeCapture(AnalyticsEvent::labScanCompleted,
            { { AnalyticsProperty::lab, AnalyticsValue::string(QLatin1String(kLab)) },
                { AnalyticsProperty::resultCountBucket, AnalyticsValue::string(QStringLiteral("1_5")) },
                { AnalyticsProperty::durationBucket, AnalyticsValue::string(AnalyticsClient::durationBucket(elapsed)) } });
        return;
    }
    QString reason;
    bool fda = false;
    QString category;
    if (result.engineFailure) {
        reason = result.engineFailure->message;
        fda = result.engineFailure->fdaMissing;
        category = result.engineFailure->errorCategory;
    } else {
        // Failures outside the engine, such as an output folder that could not be created, carry
        // no category, so one is derived from the sentence. The access flag stays false for them.
        reason = result.otherFailure;
        category = toString(AnalyticsClient::errorCategory(reason));
    }
    setState(State::failed(reason, fda));
    analytics().safeCapture(AnalyticsEvent::labScanFailed,
        { { AnalyticsProperty::lab, AnalyticsValue::string(QLatin1String(kLab)) },
            { AnalyticsProperty::errorCategory, AnalyticsValue::string(category) } });
}

} // namespace zarvo
