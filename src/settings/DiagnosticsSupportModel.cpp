/*
 * Holds a copy of the diagnostics store's summary and the state of one export at a time, each
 * announced by its own signal. An export reads its settings on the calling thread, builds the
 * bundle in a job, and returns through the main thread to finishExport, which sets the message
 * and, on success, the path. The exporting flag covers that whole trip: it refuses a second export
 * and keeps startShowing from clearing a running one.
 */
#include "settings/DiagnosticsSupportModel.h"

#include "analytics/AnalyticsClient.h"
#include "core/PoolJob.h"
#include "core/RelativeDatePhrase.h"
#include "core/RelativeTimeTicker.h"
#include "core/SystemClock.h"
#include "platform/PlatformWording.h"
#include "platform/UrlOpener.h"
#include "preferences/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

namespace zarvo {

namespace {

// The error's own message wins; the sentence for its kind stands in only when that message is
// empty.
QString failureText(const DiagnosticsExportError &error)
{
    if (!error.message.isEmpty())
        return error.message;
    switch (error.kind) {
    case DiagnosticsExportError::Kind::FileError:
        return QStringLiteral("The export's files couldn't be written.");
    case DiagnosticsExportError::Kind::LaunchFailed:
        return QStringLiteral("The archiver couldn't be started.");
    case DiagnosticsExportError::Kind::ZipFailed:
        return QStringLiteral("The archiver failed.");
    }
    return {};
}

// Leaves error.message out, so the log entry carries a fixed word for the kind and none of the
// error's own text.
QString errorTypeName(const DiagnosticsExportError &error)
{
    switch (error.kind) {
    case DiagnosticsExportError::Kind::FileError:
        return QStringLiteral("fileError");
    case DiagnosticsExportError::Kind::LaunchFailed:
        return QStringLiteral("launchFailed");
    case DiagnosticsExportError::Kind::ZipFailed:
        return QStringLiteral("zipFailed");
    }
    return QStringLiteral("error");
}

} // namespace

DiagnosticsSupportModel::DiagnosticsSupportModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The dependency is a bare pointer, so a fallback clock needs an owner that lasts as long as
    // the model.
    if (!m_deps.clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_deps.clock = m_ownClock.get();
    }
    if (!m_deps.store)
        m_deps.store = &DiagnosticsStore::shared();
    m_summary = m_deps.store->summary();
    // The label is worked out from now() at each call, so it can change while m_summary stays the
    // same.
    if (m_deps.ticker)
        m_deps.ticker->retell(
            this, &DiagnosticsSupportModel::summaryChanged, [this] { return latestCrashReportLabel(); });
}

DiagnosticsSupportModel::~DiagnosticsSupportModel() = default;

QDateTime DiagnosticsSupportModel::now() const
{
    return m_deps.clock->now();
}

QString DiagnosticsSupportModel::crashReportsSubtitle()
{
    return PlatformWording::diagnosticsCrashReportsSubtitle();
}

QString DiagnosticsSupportModel::latestCrashReportLabel() const
{
    if (!m_summary.latestCrashReport)
        return QStringLiteral("none found");
    return RelativeDatePhrase::shortPhrase(m_summary.latestCrashReport->date, now());
}

bool DiagnosticsSupportModel::exportSucceeded() const
{
    // Rests on the wording finishExport writes: if its "Exported " prefix changes there and not
    // here, a finished export reads as a failed one.
    return m_exportMessage && m_exportMessage->startsWith(QLatin1String("Exported"));
}

void DiagnosticsSupportModel::startShowing()
{
    refreshSummary();
    // With no line and no path left from before there is nothing to clear, and no signal goes out.
    if (m_exporting || (!m_exportMessage && !m_exportPath))
        return;
    m_exportMessage.reset();
    m_exportPath.reset();
    emit exportChanged();
}

void DiagnosticsSupportModel::refreshSummary()
{
    const DiagnosticsSummary summary = m_deps.store->summary();
    if (summary == m_summary)
        return;
    m_summary = summary;
    emit summaryChanged();
}

void DiagnosticsSupportModel::exportDiagnostics()
{
    if (m_exporting || !m_deps.settings)
        return;
    // Raised before the job is handed over, so that a second call finds it and returns.
    m_exporting = true;
    m_exportMessage.reset();
    m_exportPath.reset();
    emit exportChanged();
    m_deps.store->log(QStringLiteral("diagnostics.export_started"));

    // The switches as they are now: later flips do not change this export.
    const bool localEvents = m_deps.settings->diagnosticsIncludeLocalEvents();
    const bool daemonLogs = m_deps.settings->diagnosticsIncludeDaemonLogs();
    const bool crashReports = m_deps.settings->diagnosticsIncludeCrashReports();
    // The job uses this pointer and not the model, so the store must outlive a running export even
    // when the model is gone.
    const DiagnosticsStore *store = m_deps.store;
    const QDateTime at = now();
    QPointer<DiagnosticsSupportModel> self(this);
    auto job = [=] {
        const DiagnosticsExportResult result = store->exportBundle(at, localEvents, daemonLogs, crashReports);
        // The model is checked only after the hop, on the thread it lives on; a check inside the
        // job could be out of date by the time of the call.
        PoolJob::toMainThread([=] {
            if (self)
                self->finishExport(result, localEvents, daemonLogs, crashReports);
        });
    };
    if (m_deps.runInBackground)
        m_deps.runInBackground(std::move(job));
    else
        PoolJob::start(std::move(job));
}

// The three switches are those the export started with, so the analytics event describes the
// bundle as it was built, whatever the settings say by now.
void DiagnosticsSupportModel::finishExport(
    const DiagnosticsExportResult &result, bool localEvents, bool daemonLogs, bool crashReports)
{
    m_summary = m_deps.store->summary();
    emit summaryChanged();
    if (result.zipPath) {
        m_exportPath = *result.zipPath;
        // A zip at /tmp/a.zip gives "Exported a.zip".
        m_exportMessage = QStringLiteral("Exported ") + QFileInfo(*result.zipPath).fileName();
        m_exporting = false;
        emit exportChanged();
        m_deps.store->log(QStringLiteral("diagnostics.export_completed"));
        if (m_deps.analytics) {
            m_deps.analytics->safeCapture(AnalyticsEvent::diagnosticsExportCreated,
                {
                    { AnalyticsProperty::includedCrashReports, AnalyticsValue::boolean(crashReports) },
                    { AnalyticsProperty::includedLocalEvents, AnalyticsValue::boolean(localEvents) },
                    { AnalyticsProperty::includedDaemonLogs, AnalyticsValue::boolean(daemonLogs) },
                });
        }
        return;
    }
    // A result with neither a path nor an error still ends as a failure, worded from a default
    // error.
    const DiagnosticsExportError error = result.error.value_or(DiagnosticsExportError {});
    m_exportMessage = QStringLiteral("Export failed: ") + failureText(error);
    m_exporting = false;
    emit exportChanged();
    m_deps.store->log(QStringLiteral("diagnostics.export_failed"),
        { { QStringLiteral("error_type"), errorTypeName(error) } });
}

void DiagnosticsSupportModel::revealLogs()
{
    if (!m_deps.opener)
        return;
    (void)m_deps.opener->open(QUrl::fromLocalFile(m_summary.logsDirectoryPath));
}

void DiagnosticsSupportModel::revealExport()
{
    // Only a successful export sets the path and the next start clears it, so a failed or running
    // export has nothing to reveal.
    if (!m_deps.opener || !m_exportPath)
        return;
    // The desktop has no portable "select this file" request: the folder that holds it opens.
    (void)m_deps.opener->open(QUrl::fromLocalFile(QFileInfo(*m_exportPath).absolutePath()));
}

} // namespace zarvo
