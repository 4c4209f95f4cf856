#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace zarvo {

// One line of the diagnostics log.
struct DiagnosticsEvent {
    QString timestamp; // UTC, seconds precision, e.g. 2026-01-01T09:30:00Z
    QString name;
    QMap<QString, QString> metadata;

    friend bool operator==(const DiagnosticsEvent &, const DiagnosticsEvent &) = default;
};

// A crash report of this application found in one of the report folders.
struct DiagnosticCrashReport {
    QString path;
    QDateTime date; // creation date, else modification date, else the distant past

    friend bool operator==(const DiagnosticCrashReport &, const DiagnosticCrashReport &) = default;
};

struct DiagnosticsSummary {
    int eventCount = 0;
    std::optional<DiagnosticCrashReport> latestCrashReport;
    QString eventLogPath;
    QString logsDirectoryPath;

    friend bool operator==(const DiagnosticsSummary &, const DiagnosticsSummary &) = default;
};

// Why an export produced no zip.
struct DiagnosticsExportError {
    enum class Kind {
        FileError, // a folder or file of the export could not be made or copied
        LaunchFailed, // the archiver could not be started (or did not finish)
        ZipFailed, // the archiver exited with a failure; message holds what it wrote to stderr
    };
    Kind kind = Kind::FileError;
    QString message;

    friend bool operator==(const DiagnosticsExportError &, const DiagnosticsExportError &) = default;
};

struct DiagnosticsExportResult {
    std::optional<QString> zipPath;
    std::optional<DiagnosticsExportError> error;

    explicit operator bool() const { return zipPath.has_value(); }
};

// The application's local diagnostics: an append-only log of named events with a few short,
// cleaned metadata values; a summary of that log; a lookup of the application's crash reports;
// and the export that zips these for support. Nothing here leaves the machine by itself.
//
// The store is an immutable value without locks: log() may be called from any thread, each call
// appending its one line with one write through SafeLogFile, so concurrent lines stay whole.
class DiagnosticsStore {
public:
    using ProcessInfoProvider = std::function<QMap<QString, QString>()>;
    using NowProvider = std::function<QDateTime()>;

    struct Options {
        // The hidden data folder that holds logs/ and diagnostics/.
        QString rootDirectory;
        // Folders searched (not recursively) for crash reports; nothing means the default.
        std::optional<QStringList> diagnosticReportsDirectories;
        // Describes the build and the system for app-info.json; empty means defaultProcessInfo.
        ProcessInfoProvider processInfoProvider;
        // The archiver used by the export.
        QString zipProgram = QStringLiteral("/usr/bin/zip");
        // The time of each log line; empty means the system clock.
        NowProvider now;
    };

    explicit DiagnosticsStore(Options options);

    // The one store the application logs through, created on first use under the real home
    // folder's .orrin-mcp (never the storage-home override).
    static const DiagnosticsStore &shared();

    // The crash report folders searched by default. The per-user report folders of macOS;
    // Linux has no per-user crash report folder for applications, so the list is empty there.
    static QStringList defaultDiagnosticReportsDirectories();
    // app_version, build, bundle_id and os from the build values and the running system.
    static QMap<QString, QString> defaultProcessInfo();

    const QString &rootDirectory() const { return m_rootDirectory; }
    const QStringList &diagnosticReportsDirectories() const { return m_reportDirectories; }
    QString logsDirectoryPath() const;
    QString eventLogPath() const;

    // Appends one event; never reports a failure. Values are given by their text (numbers,
    // flags and texts); entries whose key names message content, people or secrets are dropped.
    void log(const QString &name, const QVariantMap &metadata = {}) const;

    [[nodiscard]] DiagnosticsSummary summary() const;
    [[nodiscard]] int eventCount() const;
    [[nodiscard]] std::vector<DiagnosticCrashReport> crashReports(int limit) const;

    // Builds <root>/diagnostics/Lumaro-Diagnostics-<stamp>.zip, the stamp being `now` in the
    // local time zone as yyyyMMdd-HHmmss. Copies only regular files owned by the user and never
    // follows a symbolic link, neither at a file nor at the folder that holds it. Blocks until the
    // archiver ends; run it off the main thread.
    [[nodiscard]] DiagnosticsExportResult exportBundle(const QDateTime &now, bool includeLocalEvents,
        bool includeDaemonLogs, bool includeCrashReports) const;

    // Token cleaning: letters and numbers of any script and "_", "-", "." stay, every other
    // character becomes "_"; "_", "-" and "." are trimmed from both ends; an empty result gives
    // the fallback; the result keeps at most 64 characters.
    [[nodiscard]] static QString sanitizeToken(const QString &text, const QString &fallback);
    // Metadata cleaning: keys cleaned as tokens (fallback "field"), entries whose key names
    // message content, people or secrets dropped, values flattened to one line and cut to 120
    // characters.
    [[nodiscard]] static QMap<QString, QString> sanitized(const QVariantMap &metadata);
    // The line of the log for one event, without its line feed.
    [[nodiscard]] static QByteArray encodeLine(const DiagnosticsEvent &event);
    // One log line read back; nothing when it is not an event.
    [[nodiscard]] static std::optional<DiagnosticsEvent> decodeLine(const QByteArray &line);

private:
    QString m_rootDirectory;
    QStringList m_reportDirectories;
    ProcessInfoProvider m_processInfo;
    QString m_zipProgram;
    NowProvider m_now;
};

} // namespace zarvo
