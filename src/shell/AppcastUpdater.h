#pragma once

#include "core/CappedFetch.h"

#include "core/Scheduler.h"
#include "preferences/UpdateBackend.h"

#include <QByteArray>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zarvo {

class Defaults;

// The update back end on Linux. It reads the feed "/appcast.xml" of the product site together with
// its detached signature "/appcast.xml.sig" (base64 of the Ed25519 signature of the feed's exact
// bytes, under the same key that verifies the control manifest), and reports the highest
// <version> of the feed's <item>s when it is above the running version. It offers the update and
// installs nothing: packages come from the system's own package manager. Without a site origin or
// a key it stays inert: no check can run.
class AppcastUpdater final : public UpdateBackend {
    Q_OBJECT
public:
    static constexpr const char *kAutomaticChecksKey = "lumaro.updates.automaticChecks";
    // When the last check ended, ISO 8601 in UTC.
    static constexpr const char *kLastCheckKey = "lumaro.updates.lastCheckTime";
    static constexpr qint64 kFirstAutomaticCheckDelayMs = 60 * 1000;
    static constexpr qint64 kAutomaticCheckIntervalMs = 24LL * 60 * 60 * 1000;
    static constexpr int kRequestTimeoutMs = 30 * 1000;
    static constexpr qint64 kMaxFeedBytes = 1024 * 1024;

    struct Config {
        QUrl siteOrigin; // the feed is "/appcast.xml" below it
        QString publicKeyBase64;
        QString currentVersion;
    };
    // The build's own origin, key and version.
    static Config defaultConfig();

    AppcastUpdater(Scheduler &scheduler, Defaults &defaults, Config config, QObject *parent = nullptr);
    ~AppcastUpdater() override;

    void start() override;
    void checkForUpdates() override;
    [[nodiscard]] std::optional<QDateTime> lastUpdateCheckDate() const override;
    [[nodiscard]] bool canCheckForUpdates() const override;
    [[nodiscard]] bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    [[nodiscard]] bool hasAutomaticCheckChoice() const override;

    [[nodiscard]] bool isConfigured() const override;
    [[nodiscard]] QString lastCheckError() const override { return m_lastError; }
    const QUrl &feedUrl() const { return m_feedUrl; }
    const QUrl &signatureUrl() const { return m_signatureUrl; }
    // Why the last check found nothing, when it failed; empty after a check that worked.
    const QString &lastError() const { return m_lastError; }

    // The highest <version> text of the feed's items; none when the feed is not well formed or
    // names no version.
    [[nodiscard]] static std::optional<QString> newestVersion(const QByteArray &feed);

private:
    using FetchResult = CappedFetchResult;
    void fetch(const QUrl &url, std::function<void(FetchResult)> done);
    void finish(std::optional<QString> found, QString error);
    void scheduleAutomaticChecks();

    Scheduler &m_scheduler;
    Defaults &m_defaults;
    QUrl m_feedUrl;
    QUrl m_signatureUrl;
    QString m_publicKeyBase64;
    QString m_currentVersion;
    QNetworkAccessManager *m_network;
    bool m_started = false;
    bool m_checking = false;
    QString m_lastError;
    TimerId m_timer;
};

} // namespace zarvo
