#pragma once

#include "core/CappedFetch.h"

#include "core/Scheduler.h"
#include "models/Platform.h"
#include "shell/ControlManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace zarvo {

class Defaults;
class SendGate;
class UrlOpener;
class UpdaterController;

// Keeps the application in step with the maker's signed control manifest. At start it applies
// the last verified copy from disk, then fetches "/control.json" and "/control.json.sig" from the
// product site at once and every 900 seconds. Only a pair whose signature verifies over the exact
// bytes is used; applying it sets the send gate, stops the companion services a kill covers,
// decides whether this version is too old to keep sending and publishes the banner. High-water
// marks in the defaults remember the newest manifest ever applied, so a replayed older one cannot
// lift a kill or lower the minimum version. Any failure leaves what is in force as it was.
// Main thread only.
class ControlManifestController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ControlManifestController is created by the application")
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY stateChanged)
    Q_PROPERTY(QString killScopeName READ killScopeName NOTIFY stateChanged)
    Q_PROPERTY(bool hasBanner READ hasBanner NOTIFY stateChanged)
    Q_PROPERTY(QString bannerLevel READ bannerLevel NOTIFY stateChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY stateChanged)
    Q_PROPERTY(QString bannerLinkUrl READ bannerLinkUrl NOTIFY stateChanged)
    Q_PROPERTY(bool bannerDismissible READ bannerDismissible NOTIFY stateChanged)
    Q_PROPERTY(QString updateReasonText READ updateReasonText NOTIFY stateChanged)
    Q_PROPERTY(QString lastCheckErrorText READ lastCheckErrorText NOTIFY stateChanged)

public:
    static constexpr qint64 kCheckIntervalMs = 900 * 1000;
    static constexpr int kRequestTimeoutMs = 20 * 1000;
    // A manifest and its signature are a few hundred bytes; anything beyond this is refused.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;

    static constexpr const char *kHighWaterIssuedAtKey = "controlManifest.highWater.issuedAtMs";
    static constexpr const char *kHighWaterKillScopeKey = "controlManifest.highWater.killScope";
    static constexpr const char *kHighWaterMinVersionKey = "controlManifest.highWater.minVersion";

    static constexpr const char *kUpdateRequiredReason = "An update is required before you can keep sending.";
    static constexpr const char *kKillDefaultReason = "Sending is temporarily disabled by the developer.";
    static constexpr const char *kUpdateScreenDefaultReason
        = "This version of Zarvo can no longer send messages. Install the latest update to continue.";

    struct Config {
        // The product site's origin; "/control.json" and "/control.json.sig" are taken below it.
        QUrl siteOrigin;
        // Folder of "control-manifest.json" and its ".sig"; fixed at creation.
        QString cacheFolder;
        QString publicKeyBase64; // empty: every check fails
        QString currentVersion; // "0.0.0" when empty
    };
    // The build's own values: site origin, public key and version from BuildInfo, cache in the
    // storage home's ".orrin-mcp" as it is now.
    static Config defaultConfig();

    using DiagnosticsLogger = std::function<void(const QString &name, const QVariantMap &metadata)>;
    using ServiceStop = std::function<void()>;

    struct Effective {
        ControlManifest::KillScope scope = ControlManifest::KillScope::none;
        std::optional<QString> minimumVersion;
    };

    ControlManifestController(Scheduler &scheduler, Defaults &defaults, Config config,
        SendGate *gate = nullptr, QObject *parent = nullptr);
    ~ControlManifestController() override;

    // Links set by the application before start(). The service stops run as separate main-thread
    // tasks that are not awaited; the delegate's hooks guard their own targets.
    void setDiagnosticsLogger(DiagnosticsLogger logger) { m_log = std::move(logger); }
    void setServiceStops(ServiceStop imessageStop, ServiceStop whatsappStop);
    void setUrlOpener(UrlOpener *opener) { m_urlOpener = opener; }
    [[nodiscard]] UrlOpener *urlOpener() const { return m_urlOpener; }
    void setUpdater(UpdaterController *updater);

    // Applies the verified cache, starts the 900-second timer and a first check. Once.
    void start();
    // One fetch, verify and apply cycle; its outcome shows in the published state.
    Q_INVOKABLE void checkNow();
    // Whether the effective kill keeps that platform's service down: all for both, whatsapp and
    // imessage for their own; never for none or send.
    [[nodiscard]] bool daemonSuppressed(Platform platform) const;
    // Hides the banner of the manifest in force until the application quits or a manifest with
    // another issued_at arrives.
    Q_INVOKABLE void dismissBanner();
    // Opens the banner's link, https addresses only; false when nothing was opened.
    Q_INVOKABLE bool openBannerLink();
    // The update screen's button: a user-initiated update check, when an updater is linked.
    Q_INVOKABLE void checkForUpdate();

    const std::optional<ControlManifest> &manifest() const { return m_manifest; }
    bool updateRequired() const { return m_updateRequired; }
    ControlManifest::KillScope killScope() const { return m_killScope; }
    const std::optional<ControlManifest::Banner> &activeBanner() const { return m_activeBanner; }
    const std::optional<QDateTime> &lastCheck() const { return m_lastCheck; }
    const std::optional<QString> &lastCheckError() const { return m_lastCheckError; }
    const QUrl &manifestUrl() const { return m_manifestUrl; }
    const QUrl &signatureUrl() const { return m_signatureUrl; }
    QString cachePath() const;
    QString cacheSignaturePath() const;

    QString killScopeName() const { return toString(m_killScope); }
    bool hasBanner() const { return m_activeBanner.has_value(); }
    QString bannerLevel() const;
    QString bannerText() const;
    // The banner's link when it is a valid https address, else empty (no "Learn more").
    QString bannerLinkUrl() const;
    bool bannerDismissible() const;
    QString updateReasonText() const;
    QString lastCheckErrorText() const { return m_lastCheckError.value_or(QString()); }

    // Whether a candidate may replace the manifest in force (and the cache): it must have a date,
    // and be strictly later than the current one when that has a date.
    [[nodiscard]] static bool shouldAccept(
        const ControlManifest &candidate, const std::optional<ControlManifest> &current);

signals:
    void stateChanged();
    // One check has ended, whatever its outcome.
    void checkFinished();

private:
    using FetchResult = CappedFetchResult;
    using FetchDone = std::function<void(FetchResult)>;

    std::optional<ControlManifest> loadCached();
    void fetch(const QUrl &url, FetchDone done);
    void onManifestFetched(FetchResult manifest);
    void onSignatureFetched(const QByteArray &manifestBytes, FetchResult signature);
    void finishWithFetchFailure(const QString &description);
    void finishCheck(std::optional<QString> error);
    void applyReconciled(const ControlManifest &manifest, bool persist,
        const std::optional<QByteArray> &rawData, const std::optional<QString> &signatureBase64);
    Effective reconcile(const ControlManifest &manifest);
    struct HighWater {
        qint64 issuedAtMs = 0;
        ControlManifest::KillScope scope = ControlManifest::KillScope::none;
        std::optional<QString> minimumVersion;
    };
    HighWater highWater() const;
    void ratchetHighWater(const ControlManifest &manifest);
    void enforceSendGate(const std::optional<QString> &killReason);
    void enforceDaemons();
    void persistCache(const QByteArray &rawData, const QString &signatureBase64);
    void log(const QString &name, const QVariantMap &metadata = {});

    Scheduler &m_scheduler;
    Defaults &m_defaults;
    SendGate &m_gate;
    QUrl m_manifestUrl;
    QUrl m_signatureUrl;
    QString m_cacheFolder;
    QString m_publicKeyBase64;
    QString m_currentVersion;
    QNetworkAccessManager *m_network;

    DiagnosticsLogger m_log;
    ServiceStop m_imessageStop;
    ServiceStop m_whatsappStop;
    UrlOpener *m_urlOpener = nullptr;
    QPointer<UpdaterController> m_updater;

    std::optional<ControlManifest> m_manifest;
    bool m_updateRequired = false;
    ControlManifest::KillScope m_killScope = ControlManifest::KillScope::none;
    std::optional<ControlManifest::Banner> m_activeBanner;
    std::optional<QDateTime> m_lastCheck;
    std::optional<QString> m_lastCheckError;
    std::optional<QString> m_dismissedBannerIssuedAt;
    TimerId m_timer;
    bool m_started = false;
};

} // namespace zarvo
