/*
 * Answers report requests from a folder of JSON files or by running an external engine, and
 * publishes the result as one screen state. A request goes from a cache lookup on a worker back to
 * the main thread, which shows the match, starts a run or queues the request behind the current
 * run. Worker jobs get copies of what they need and hand their results back, so member state
 * changes only on the main thread. Two counters mark lookups and cache listings that have been
 * overtaken, and a separate flag limits the engine to one run at a time.
 */
#include "labs/textinganalytics/TextingAnalyticsController.h"

#include "analytics/AnalyticsClient.h"
#include "core/AppStoragePaths.h"
#include "core/PoolJob.h"
#include "core/RegularFile.h"
#include "engines/CompanionLocator.h"
#include "platform/PlatformWording.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace zarvo {

namespace {

constexpr const char *kLab = "texting_analytics";
// Either of two signs is read as missing Full Disk Access: this text on the engine's standard
// error, or the exit status below.
constexpr const char *kChatDbMarker = "chatdb_open_failed";
constexpr int kFullDiskAccessStatus = 3;

struct Listed {
    QString path;
    QString baseName;
    QDateTime modifiedAt; // invalid when it cannot be read
};

// The folder's visible entries ending in ".json" (any letter case), in listing order. Links,
// folders and FIFOs are listed too; reading them fails later and they are skipped.
QList<Listed> listJsonEntries(const QString &folder)
{
    QList<Listed> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.fileName().startsWith(QLatin1Char('.')) || info.suffix().toLower() != QLatin1String("json"))
            continue;
        QDateTime modified;
        // lstat describes a link itself and not its target. Seconds and nanoseconds are combined
        // into milliseconds: 5 s and 250000000 ns give 5250. If the call fails, the date stays
        // invalid.
        struct stat st {};
        if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
            modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
        out.append({ info.absoluteFilePath(), info.completeBaseName(), modified });
    }
    return out;
}

qint64 sortKey(const QDateTime &date)
{
    // An undated file gets the smallest possible key, so it comes last when sorting newest first.
    return date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

std::shared_ptr<const TextingAnalyticsReport> readReport(const QString &path, QString *error = nullptr)
{
    // Null means the file could not be read or decoded. The error text is written only then, and
    // only if the caller passed a place for it.
    const RegularFile::ReadResult bytes = RegularFile::read(path, TextingAnalyticsReport::kMaxReportBytes);
    if (!bytes) {
        if (error)
            *error = bytes.error ? bytes.error->message : QStringLiteral("The report couldn't be read.");
        return nullptr;
    }
    TextingAnalyticsReport::DecodeResult decoded = TextingAnalyticsReport::decode(*bytes.bytes);
    if (!decoded) {
        if (error)
            *error = decoded.error;
        return nullptr;
    }
    return std::make_shared<const TextingAnalyticsReport>(std::move(*decoded.report));
}

// Makes the folder with its missing parents; the folder itself 0700 when it is new. An existing
// folder keeps its mode.
std::optional<QString> makeCacheFolder(const QString &folder)
{
    // An empty result means the folder is ready; a text is the reason it is not.
    const QFileInfo info(folder);
    if (info.isDir())
        return std::nullopt;
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        return QStringLiteral("The folder \u201C%1\u201D couldn't be created.").arg(parent);
    // EEXIST is let through because something else may have made the folder since the check above.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("The folder \u201C%1\u201D couldn't be created: %2.")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    // EEXIST is also what mkdir reports when a plain file has the name, so the path is checked
    // once more.
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("\u201C%1\u201D is not a folder.").arg(folder);
    return std::nullopt;
}

} // namespace

TextingAnalyticsController::TextingAnalyticsController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // This comes last because the load already uses the dependencies stored above.
    if (m_deps.loadCacheAtStart)
        loadCache();
}

TextingAnalyticsController::~TextingAnalyticsController() = default;

QString TextingAnalyticsController::defaultCacheDirectory()
{
    return AppStoragePaths::storageRoot() + QStringLiteral("/Downloads/texting-analytics");
}

QString TextingAnalyticsController::cacheDirectory() const
{
    return m_deps.cacheDirectory ? m_deps.cacheDirectory() : defaultCacheDirectory();
}

QString TextingAnalyticsController::stateName() const
{
    switch (m_state) {
    case State::idle:
        return QStringLiteral("idle");
    case State::generating:
        return QStringLiteral("generating");
    case State::done:
        return QStringLiteral("done");
    case State::failed:
        return QStringLiteral("failed");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("idle");
}

AnalyticsClient &TextingAnalyticsController::analytics() const
{
    return m_deps.analytics ? *m_deps.analytics : AnalyticsClient::shared();
}

QDateTime TextingAnalyticsController::now() const
{
    return m_deps.now ? m_deps.now() : QDateTime::currentDateTime();
}

void TextingAnalyticsController::background(std::function<void()> job)
{
    if (m_deps.runInBackground)
        m_deps.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

namespace {

// Runs `step` on the main thread if the controller still exists then.
template <typename Step> void onMain(QPointer<TextingAnalyticsController> self, Step step)
{
    // The pointer is tested inside the posted step, not on the worker, because the controller may
    // be destroyed while the step waits its turn.
    PoolJob::toMainThread([self, step = std::move(step)]() mutable {
        if (self)
            step(*self);
    });
}

} // namespace

QList<TextingAnalyticsCachedReport> TextingAnalyticsController::readCache(const QString &folder)
{
    QList<TextingAnalyticsCachedReport> out;
    for (const Listed &entry : listJsonEntries(folder)) {
        // One unreadable or undecodable file is left out without spoiling the rest of the list.
        auto report = readReport(entry.path);
        if (!report)
            continue;
        // When the file system gives no date, the report's own creation time stands in for it, so
        // the entry can still be placed among the others.
        QDateTime modified = entry.modifiedAt;
        if (!modified.isValid() && report->generatedAtMs)
            modified = QDateTime::fromMSecsSinceEpoch(qint64(*report->generatedAtMs));
        out.append({ entry.path, std::move(report), modified });
    }
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return sortKey(a.modifiedAt) > sortKey(b.modifiedAt);
    });
    return out;
}

std::optional<TextingAnalyticsCachedReport> TextingAnalyticsController::findReusable(
    const QString &folder, const QString &prefix)
{
    // Names are filtered and sorted before anything is read, so decoding stops at the first good
    // report. If the newest match does not decode, the next older one is tried.
    QList<Listed> matching;
    for (Listed &entry : listJsonEntries(folder)) {
        if (TextingAnalyticsCacheNaming::belongsToRequest(entry.baseName, prefix))
            matching.append(std::move(entry));
    }
    std::stable_sort(matching.begin(), matching.end(), [](const Listed &a, const Listed &b) {
        return sortKey(a.modifiedAt) > sortKey(b.modifiedAt);
    });
    for (const Listed &entry : matching) {
        if (auto report = readReport(entry.path))
            return TextingAnalyticsCachedReport { entry.path, std::move(report), entry.modifiedAt };
    }
    return std::nullopt;
}

void TextingAnalyticsController::loadCache()
{
    // Each load takes a new number, and its result counts only while that number is the latest. If
    // load 2 starts before load 1 has returned, the list from load 1 is dropped whichever finishes
    // first.
    const quint64 token = ++m_cacheToken;
    // The folder is resolved here on the main thread and copied into the job, so the worker never
    // touches the controller's dependencies.
    const QString folder = cacheDirectory();
    QPointer<TextingAnalyticsController> self(this);
    background([self, token, folder] {
        QList<TextingAnalyticsCachedReport> reports = readCache(folder);
        onMain(self, [token, reports = std::move(reports)](TextingAnalyticsController &controller) mutable {
            if (token != controller.m_cacheToken)
                return;
            controller.m_cachedReports = std::move(reports);
            emit controller.cachedReportsChanged();
        });
    });
}

void TextingAnalyticsController::loadOrGenerate(const TextingAnalyticsRequest &request)
{
    // Taking a new number overtakes an earlier lookup still on its way. The screen state is left
    // alone until the answer arrives.
    const quint64 token = ++m_lookupToken;
    const QString folder = cacheDirectory();
    const QString prefix = TextingAnalyticsCacheNaming::reusePrefix(request);
    QPointer<TextingAnalyticsController> self(this);
    background([self, token, folder, prefix, request] {
        std::optional<TextingAnalyticsCachedReport> found = findReusable(folder, prefix);
        onMain(self, [token, request, found = std::move(found)](TextingAnalyticsController &controller) {
            // A newer request has been made meanwhile: its own answer decides.
            if (token != controller.m_lookupToken)
                return;
            if (found) {
                // Shown at once, also while a run goes on; that run's end no longer replaces it.
                controller.m_pendingRun.reset();
                // This moves the state away from generating, which is how finishRun later sees
                // that a run still going has been superseded.
                controller.setDone(found->report, found->path);
            } else if (controller.m_running) {
                // There is one waiting place: a later request that also finds nothing replaces the
                // one already here.
                controller.m_pendingRun = request;
            } else {
                controller.startRun(request);
            }
        });
    });
}

QStringList TextingAnalyticsController::args(const TextingAnalyticsRequest &request, const QString &jsonPath)
{
    // The report goes to the file named here, which is why the default runner can discard standard
    // output.
    QStringList out { QStringLiteral("--analytics-out"), jsonPath, QStringLiteral("--json-only") };
    switch (request.window.kind) {
    case TextingAnalyticsWindow::Kind::lastMonth:
        out << QStringLiteral("--window-days") << QStringLiteral("30");
        break;
    case TextingAnalyticsWindow::Kind::pastYear:
        out << QStringLiteral("--window-days") << QStringLiteral("365");
        break;
    case TextingAnalyticsWindow::Kind::allTime:
        out << QStringLiteral("--all-time");
        break;
    case TextingAnalyticsWindow::Kind::custom:
        // A custom window without usable bounds falls back to the same 365 days as the past year.
        if (const auto bounds = request.window.normalizedDateBounds())
            out << QStringLiteral("--since-ms") << QString::number(bounds->sinceMs) << QStringLiteral("--until-ms")
                << QString::number(bounds->untilMs);
        else
            out << QStringLiteral("--window-days") << QStringLiteral("365");
        break;
    }
    if (!request.includeNames)
        out << QStringLiteral("--no-people");
    // Trimmed as in the file name's slug, so a filter of blanks is left out here and named "all"
    // there.
    const QString filter = request.threadFilter.trimmed();
    if (!filter.isEmpty())
        out << QStringLiteral("--thread-filter") << filter;
    if (request.comparePrevious)
        out << QStringLiteral("--compare-previous");
    return out;
}

void TextingAnalyticsController::generate(const TextingAnalyticsRequest &request)
{
    // This check comes before the counter changes, so a call ignored during a run does not cancel
    // a lookup still on its way.
    if (m_running)
        return;
    ++m_lookupToken;
    startRun(request);
}

void TextingAnalyticsController::startRun(const TextingAnalyticsRequest &request)
{
    // The refusals below happen before the run is marked as going: they show a failure, send no
    // analytics event and leave the controller free for the next request.
    if (m_running)
        return;
    // A process argument ends at its first NUL, so the engine could not receive such a filter
    // whole.
    if (request.threadFilter.contains(QChar(u'\0'))) {
        setFailed(QLatin1String(kNulFilterText), false);
        return;
    }
    const std::optional<QString> binary = m_deps.resolveBinary
        ? m_deps.resolveBinary()
        : CompanionLocator::locate(CompanionLocator::textingAnalyticsGenerator());
    if (!binary) {
        setFailed(QLatin1String(kMissingEngineText), false);
        return;
    }
    const QString folder = cacheDirectory();
    // Set before the signal, so a slot that reads isGenerating sees the run, and before the job is
    // handed over, so a second start is turned away.
    m_running = true;
    m_state = State::generating;
    emit stateChanged();
    // One moment serves twice: it stamps the file name and is the start from which the duration is
    // measured.
    const QDateTime started = now();
    // A fresh identifier for each run keeps the work files of two runs apart even when their
    // stamps are equal.
    const QString runID = QUuid::createUuid().toString(QUuid::Id128);
    analytics().safeCapture(AnalyticsEvent::labScanStarted,
        { { AnalyticsProperty::lab, AnalyticsValue::string(QLatin1String(kLab)) } });

    // The runner is copied into the job, so it stays usable on the worker if the controller is
    // destroyed during the run.
    auto run = m_deps.runEngine;
    if (!run) {
        run = [](const QString &program, const QStringList &arguments) {
            EngineRunner::Options options;
            options.timeoutMs = kEngineTimeoutMs;
            options.discardStdout = true;
            options.timeoutMessage = QLatin1String(kTimeoutText);
            return EngineRunner(QLatin1String(kStartFailurePrefix), options).capture(program, arguments);
        };
    }
    QPointer<TextingAnalyticsController> self(this);
    const QDateTime moment = started;
    const QString program = *binary;
    background([self, folder, program, request, moment, started, run, runID] {
        RunOutcome outcome = runInFolder(folder, program, request, moment, runID, run);
        onMain(self, [outcome = std::move(outcome), started](TextingAnalyticsController &controller) {
            controller.finishRun(outcome, started);
        });
    });
}

TextingAnalyticsController::RunOutcome TextingAnalyticsController::runInFolder(const QString &folder,
    const QString &program, const TextingAnalyticsRequest &request, const QDateTime &moment, const QString &runID,
    const std::function<EngineOutcome<EngineCapture>(const QString &, const QStringList &)> &run)
{
    // A filled report means success, with the path of its file. Otherwise the report is null and
    // the failure text and category are set.
    RunOutcome outcome;
    // For failures outside the engine the category is worked out from the text; engineFailure
    // below is given its category and also removes the work file.
    const auto localFailure = [&outcome](const QString &text) {
        outcome.failure = text;
        outcome.errorCategory = toString(AnalyticsClient::errorCategory(text));
        return outcome;
    };
    // The folder must exist before the engine starts, since the work file is written inside it.
    if (const auto refusal = makeCacheFolder(folder))
        return localFailure(*refusal);

    const QString name = TextingAnalyticsCacheNaming::fileName(request, moment);
    const QString finalPath = QDir(folder).absoluteFilePath(name);
    // Hidden, so no listing sees it before it is known to be good, and of this run alone: two runs
    // in one second would otherwise share the name.
    const QString workPath
        = QDir(folder).absoluteFilePath(QLatin1Char('.') + name + u'.' + runID + QStringLiteral(".partial"));
    QFile::remove(workPath);

    const EngineOutcome<EngineCapture> ran = run(program, args(request, workPath));
    const auto engineFailure = [&](const QString &text, bool fda, const QString &category) {
        QFile::remove(workPath);
        outcome.failure = text;
        outcome.fdaMissing = fda;
        outcome.errorCategory = category;
        return outcome;
    };
    if (!ran) {
        // The fallback text covers a runner that returns neither a value nor an error.
        const GenError error = ran.error.value_or(GenError { QLatin1String(kStartFailurePrefix) });
        return engineFailure(error.message, false, error.timedOut ? QStringLiteral("timeout") : QStringLiteral("unknown"));
    }
    if (ran.value->exitStatus != 0) {
        // The marker is looked for only after a non-zero exit. Status 3 is enough by itself; with
        // another status, such as 1, the marker must appear on standard error.
        if (ran.value->exitStatus == kFullDiskAccessStatus || ran.value->stderrText.contains(QLatin1String(kChatDbMarker)))
            return engineFailure(PlatformWording::textingAnalyticsDatabaseUnreadable(), true, QStringLiteral("full_disk_access"));
        return engineFailure(
            QStringLiteral("The analytics engine exited with an error (code %1).").arg(ran.value->exitStatus), false,
            QStringLiteral("unknown"));
    }
    QString error;
    // Exit status 0 is not enough: the file must pass the same read and decode that a later lookup
    // will apply to it.
    auto report = readReport(workPath, &error);
    if (!report) {
        QFile::remove(workPath);
        return localFailure(error);
    }
    // QFile::rename does not overwrite, so a file already holding this name must go first. That
    // happens when the same request is run twice within one second, and the later report then
    // takes the place of the earlier one.
    QFile::remove(finalPath);
    if (!QFile::rename(workPath, finalPath)) {
        QFile::remove(workPath);
        return localFailure(QStringLiteral("The report couldn't be saved as \u201C%1\u201D.").arg(finalPath));
    }
    // The report decoded from the work file is handed on as it is; renaming does not change its
    // contents, so it is not read again.
    outcome.report = std::move(report);
    outcome.jsonPath = finalPath;
    return outcome;
}

void TextingAnalyticsController::finishRun(const RunOutcome &outcome, const QDateTime &started)
{
    // Cleared first, because startRun below returns at once while it is set and because slots
    // called by the signals read it.
    m_running = false;
    // A newer request's answer is on screen, or waits for a run of its own: this run's outcome is
    // kept in the cache (and counted) but not shown.
    const bool superseded = m_pendingRun || m_state != State::generating;
    // The superseded flag was worked out above, before setDone or setFailed changes the state it
    // depends on.
    if (outcome.report) {
        if (!superseded)
            setDone(outcome.report, outcome.jsonPath);
        // The list is read again even when the report is not shown, since the new file is in the
        // folder either way.
        loadCache();
        // The clock can be set back during a run, which would make the difference negative; it is
        // then counted as 0.
        const qint64 elapsed = std::max<qint64>(0, started.msecsTo(now()));
        analytics().safeCapture(AnalyticsEvent::labScanCompleted,
            { { AnalyticsProperty::lab, AnalyticsValue::string(QLatin1String(kLab)) },
                { AnalyticsProperty::resultCountBucket,
                    AnalyticsValue::string(AnalyticsClient::resultCountBucket(outcome.report->totalSent.value_or(0))) },
                { AnalyticsProperty::durationBucket, AnalyticsValue::string(AnalyticsClient::durationBucket(elapsed)) } });
    } else {
        if (!superseded)
            setFailed(outcome.failure, outcome.fdaMissing);
        // Only the category goes into the event; the failure text, which can hold a folder path,
        // does not.
        analytics().safeCapture(AnalyticsEvent::labScanFailed,
            { { AnalyticsProperty::lab, AnalyticsValue::string(QLatin1String(kLab)) },
                { AnalyticsProperty::errorCategory, AnalyticsValue::string(outcome.errorCategory) } });
    }
    if (m_pendingRun) {
        // Copied before the reset, which destroys the stored request, and emptied before the
        // start, so the request cannot run a second time.
        const TextingAnalyticsRequest next = *m_pendingRun;
        m_pendingRun.reset();
        // Signals for itself, with the generating state or with a failure, so this branch emits
        // nothing more.
        startRun(next);
    } else if (superseded) {
        // The report already shown stays; only the run has ended.
        emit stateChanged();
    }
}

void TextingAnalyticsController::preview(State state, std::shared_ptr<const TextingAnalyticsReport> report,
    const QString &path, const QString &reason, bool fdaMissing)
{
    switch (state) {
    case State::done:
        // Without a report the call does nothing, because the done state needs one to show.
        if (report)
            setDone(std::move(report), path);
        return;
    case State::failed:
        setFailed(reason, fdaMissing);
        return;
    case State::idle:
    case State::generating:
        // Only the displayed state changes. The running flag keeps its value, as no engine is
        // started or stopped here.
        m_state = state;
        m_report.reset();
        m_reportPath.clear();
        emit stateChanged();
        return;
    }
}

void TextingAnalyticsController::setDone(std::shared_ptr<const TextingAnalyticsReport> report, const QString &path)
{
    // The fields are filled before the one signal that their properties share, so a slot never
    // sees the new state with an old path or failure reason. The running flag is not touched,
    // since a cached report may be shown during a run.
    m_state = State::done;
    m_report = std::move(report);
    m_reportPath = path;
    m_failureReason.clear();
    m_fdaMissing = false;
    emit stateChanged();
}

void TextingAnalyticsController::setFailed(const QString &reason, bool fdaMissing)
{
    m_state = State::failed;
    // The earlier report is dropped, so a failure never appears together with a report or path
    // from before.
    m_report.reset();
    m_reportPath.clear();
    m_failureReason = reason;
    m_fdaMissing = fdaMissing;
    emit stateChanged();
}

} // namespace zarvo
