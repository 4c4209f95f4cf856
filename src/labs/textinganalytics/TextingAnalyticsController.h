#pragma once

#include "engines/EngineRunner.h"
#include "labs/textinganalytics/TextingAnalyticsCacheNaming.h"
#include "labs/textinganalytics/TextingAnalyticsReport.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class AnalyticsClient;

// One decodable report of the cache folder.
struct TextingAnalyticsCachedReport {
    QString path;
    std::shared_ptr<const TextingAnalyticsReport> report;
    QDateTime modifiedAt;
};

// The source of the analytics dashboard: runs the analytics engine for a request, keeps each
// report as a file in the cache folder ("<storage home>/Downloads/texting-analytics", made 0700
// on the first run), shows a cached report that matches a request instead of running again, and
// publishes one state. Main thread only; listing and reading the cache and every engine run happen
// on a worker, and each result comes back through a guarded pointer (a result for a controller
// that is gone is dropped).
//
// The engine writes to a hidden name of its own run in the cache folder: only a run that succeeds
// and decodes renames it to its cache name, so a failed run never leaves a report that a later
// request would reuse. A run that has not ended after ten minutes is stopped and fails.
//
// Whether a run is going (`generating`, which keeps Refresh off) is kept apart from what the
// screen shows: one run at a time, and a cached report that shows while it runs neither ends it
// nor lets another start. When a newer request is made during a run, its answer decides what
// shows: its cached report, or a run of its own once the current one ends.
class TextingAnalyticsController : public QObject {
    Q_OBJECT
    // What the screen shows: "idle", "generating", "done" or "failed". A run may be going behind a
    // report shown (`generating`).
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool generating READ isGenerating NOTIFY stateChanged)
    Q_PROPERTY(QString failureReason READ failureReason NOTIFY stateChanged)
    Q_PROPERTY(bool fdaMissing READ fdaMissing NOTIFY stateChanged)
    Q_PROPERTY(QString reportPath READ reportPath NOTIFY stateChanged)
public:
    enum class State { idle, generating, done, failed };

    static constexpr const char *kBinaryName = "texting-analytics-generator";
    static constexpr qint64 kEngineTimeoutMs = 10 * 60 * 1000;
    static constexpr const char *kMissingEngineText = "The analytics engine isn't bundled in this build yet.";
    static constexpr const char *kTimeoutText = "The analytics engine took too long and was stopped.";
    static constexpr const char *kStartFailurePrefix = "Couldn't start the analytics engine: ";
    static constexpr const char *kNulFilterText
        = "The person or thread filter holds a NUL character; nothing was run.";

    struct Dependencies {
        // The cache folder; none: "<storage home>/Downloads/texting-analytics", read at each use.
        std::function<QString()> cacheDirectory;
        // Where the engine is; none: the companion locator. Asked afresh before every run.
        std::function<std::optional<QString>()> resolveBinary;
        // Runs the engine to its end (on the worker); none: EngineRunner with the ten-minute
        // watchdog and standard output dropped.
        std::function<EngineOutcome<EngineCapture>(const QString &, const QStringList &)> runEngine;
        // Runs a job off the main thread; none: the application's pool.
        std::function<void(std::function<void()>)> runInBackground;
        // The clock of file names and durations; none: the system clock.
        std::function<QDateTime()> now;
        AnalyticsClient *analytics = nullptr; // none: the shared client
        // Whether the constructor reads the cache (as the dashboard's controller does).
        bool loadCacheAtStart = true;
    };

    explicit TextingAnalyticsController(Dependencies dependencies, QObject *parent = nullptr);
    ~TextingAnalyticsController() override;

    // What the screen shows; a run may be going behind a report shown.
    [[nodiscard]] State state() const { return m_state; }
    // Whether an engine run is going.
    [[nodiscard]] bool isGenerating() const { return m_running; }
    [[nodiscard]] QString failureReason() const { return m_failureReason; }
    [[nodiscard]] bool fdaMissing() const { return m_fdaMissing; }
    [[nodiscard]] QString reportPath() const { return m_reportPath; }
    // The report of the done state; null otherwise.
    [[nodiscard]] std::shared_ptr<const TextingAnalyticsReport> report() const { return m_report; }
    [[nodiscard]] const QList<TextingAnalyticsCachedReport> &cachedReports() const { return m_cachedReports; }

    [[nodiscard]] QString cacheDirectory() const;

    // Re-reads the cache folder on the worker and publishes cachedReports (cachedReportsChanged).
    void loadCache();
    // Shows the newest cached report whose name belongs to the request, else starts a run.
    void loadOrGenerate(const TextingAnalyticsRequest &request);
    // Starts an engine run for the request unless one is running. It answers the newest request:
    // a cache lookup still on its way no longer decides what shows.
    void generate(const TextingAnalyticsRequest &request);

    // Shows a state without a run: a report already in hand, the progress state or a failure
    // (the gallery's sample states).
    void preview(State state, std::shared_ptr<const TextingAnalyticsReport> report = {}, const QString &path = {},
        const QString &reason = {}, bool fdaMissing = false);

    // The engine's arguments, the report written to jsonPath.
    [[nodiscard]] static QStringList args(const TextingAnalyticsRequest &request, const QString &jsonPath);
    // Every decodable "*.json" of the folder (not hidden, regular files only), newest first;
    // equal dates keep the listing order. Empty when the folder cannot be listed.
    [[nodiscard]] static QList<TextingAnalyticsCachedReport> readCache(const QString &folder);
    // The newest decodable report whose name belongs to the request; only name-matching files
    // are read, newest first, until one decodes.
    [[nodiscard]] static std::optional<TextingAnalyticsCachedReport> findReusable(
        const QString &folder, const QString &prefix);
    // The default cache folder under the storage home.
    [[nodiscard]] static QString defaultCacheDirectory();

signals:
    void stateChanged();
    void cachedReportsChanged();

private:
    struct RunOutcome {
        std::shared_ptr<const TextingAnalyticsReport> report;
        QString jsonPath;
        QString failure;
        bool fdaMissing = false;
        QString errorCategory;
    };

    void background(std::function<void()> job);
    [[nodiscard]] QDateTime now() const;
    void setDone(std::shared_ptr<const TextingAnalyticsReport> report, const QString &path);
    void setFailed(const QString &reason, bool fdaMissing);
    void startRun(const TextingAnalyticsRequest &request);
    void finishRun(const RunOutcome &outcome, const QDateTime &started);
    [[nodiscard]] QString stateName() const;
    [[nodiscard]] AnalyticsClient &analytics() const;

    // One run in the folder: the engine writes to a hidden file of this run alone (`runID`), which
    // becomes the request's cache file once the report decodes. Blocking.
    static RunOutcome runInFolder(const QString &folder, const QString &program, const TextingAnalyticsRequest &request,
        const QDateTime &moment, const QString &runID,
        const std::function<EngineOutcome<EngineCapture>(const QString &, const QStringList &)> &run);

    Dependencies m_deps;
    State m_state = State::idle;
    std::shared_ptr<const TextingAnalyticsReport> m_report;
    QString m_reportPath;
    QString m_failureReason;
    bool m_fdaMissing = false;
    QList<TextingAnalyticsCachedReport> m_cachedReports;
    quint64 m_cacheToken = 0;
    quint64 m_lookupToken = 0;
    bool m_running = false;
    // A request whose lookup found nothing while a run was going: it runs next.
    std::optional<TextingAnalyticsRequest> m_pendingRun;
};

} // namespace zarvo
