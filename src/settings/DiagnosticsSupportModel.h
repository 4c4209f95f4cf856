#pragma once

#include "preferences/DiagnosticsStore.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AnalyticsClient;
class Clock;
class RelativeTimeTicker;
class SettingsStore;
class UrlOpener;

// The "Support diagnostics" card of Settings: what a support bundle holds (three settings), how
// much local data there is, and the export itself, built off the main thread from a snapshot of
// the three settings. The result comes back to the main thread as a message ("Exported <name>" or
// "Export failed: <reason>"); the zip is never opened by itself. Lives as long as the view.
class DiagnosticsSupportModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int eventCount READ eventCount NOTIFY summaryChanged)
    Q_PROPERTY(QString latestCrashReportLabel READ latestCrashReportLabel NOTIFY summaryChanged)
    Q_PROPERTY(bool hasCrashReport READ hasCrashReport NOTIFY summaryChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportChanged)
    Q_PROPERTY(QString exportMessage READ exportMessage NOTIFY exportChanged)
    Q_PROPERTY(bool exportSucceeded READ exportSucceeded NOTIFY exportChanged)
    Q_PROPERTY(bool canRevealExport READ canRevealExport NOTIFY exportChanged)
    Q_PROPERTY(QString crashReportsSubtitle READ crashReportsSubtitle CONSTANT)

public:
    struct Dependencies {
        SettingsStore *settings = nullptr;
        const DiagnosticsStore *store = nullptr;
        AnalyticsClient *analytics = nullptr; // none: nothing is captured
        UrlOpener *opener = nullptr; // none: the reveal buttons do nothing
        const Clock *clock = nullptr; // none: the system clock
        // The latest crash report's age is told again on each beat that finds it reading
        // differently; none: it ages with the next summary.
        RelativeTimeTicker *ticker = nullptr;
        // Runs a job off the main thread; none uses the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
    };

    explicit DiagnosticsSupportModel(Dependencies dependencies, QObject *parent = nullptr);
    ~DiagnosticsSupportModel() override;

    [[nodiscard]] int eventCount() const { return m_summary.eventCount; }
    [[nodiscard]] bool hasCrashReport() const { return m_summary.latestCrashReport.has_value(); }
    // "none found", else the report's age.
    [[nodiscard]] QString latestCrashReportLabel() const;
    [[nodiscard]] bool exporting() const { return m_exporting; }
    [[nodiscard]] QString exportMessage() const { return m_exportMessage.value_or(QString()); }
    // Green when the message begins with "Exported".
    [[nodiscard]] bool exportSucceeded() const;
    [[nodiscard]] bool canRevealExport() const { return m_exportPath.has_value(); }
    [[nodiscard]] std::optional<QString> exportPath() const { return m_exportPath; }
    [[nodiscard]] static QString crashReportsSubtitle();

    // Reads the counts again (the view appeared).
    Q_INVOKABLE void refreshSummary();
    // A new showing of the card: the counts read again, and the line of an export made during an
    // earlier showing (with its "Reveal export") is gone. An export still running keeps its line.
    void startShowing();
    // Does nothing while an export runs.
    Q_INVOKABLE void exportDiagnostics();
    Q_INVOKABLE void revealLogs();
    Q_INVOKABLE void revealExport();

signals:
    void summaryChanged();
    void exportChanged();

private:
    void finishExport(const DiagnosticsExportResult &result, bool localEvents, bool daemonLogs, bool crashReports);
    [[nodiscard]] QDateTime now() const;

    Dependencies m_deps;
    std::unique_ptr<Clock> m_ownClock;
    DiagnosticsSummary m_summary;
    bool m_exporting = false;
    std::optional<QString> m_exportMessage;
    std::optional<QString> m_exportPath;
};

} // namespace zarvo
