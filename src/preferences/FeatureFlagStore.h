#pragma once

#include "preferences/AnalyticsClientConfig.h"
#include "preferences/FeatureFlagResolution.h"
#include "preferences/LMRFeatureFlag.h"

#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zarvo {

class Clock;

// The request of one remote flag fetch: POST <host>/decide/?v=3 with a compact JSON body.
struct FeatureFlagRequest {
    QNetworkRequest request;
    QByteArray body;
};

// What a transport hands back: the response body, or the reason there is none.
struct FeatureFlagTransportReply {
    std::optional<QByteArray> body;
    QString error;
};

// Keeps the remote flag values and the local overrides in feature-flags.json, fetches the remote
// values from the product-analytics flag service once per launch (only with product analytics on
// and a token configured) and on demand, and reports the state of the last fetch. Lives on the
// main thread.
class FeatureFlagStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap remoteValues READ remoteValuesMap NOTIFY remoteValuesChanged)
    Q_PROPERTY(QVariantMap overrides READ overridesMap NOTIFY overridesChanged)
    Q_PROPERTY(QString lastFetchDescription READ lastFetchDescription NOTIFY fetchStateChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
public:
    struct FetchState {
        enum class Kind { fetched, failed, idle, fetching, skippedAnalyticsOff, skippedNoToken };
        Kind kind = Kind::idle;
        QDateTime date; // fetched
        QString failure; // failed

        static FetchState fetchedAt(const QDateTime &when) { return { Kind::fetched, when, {} }; }
        static FetchState failedWith(const QString &text) { return { Kind::failed, {}, text }; }
        static FetchState of(Kind kind) { return { kind, {}, {} }; }
        friend bool operator==(const FetchState &, const FetchState &) = default;
    };

    // Sends the request and calls done exactly once, on the calling thread, unless context is
    // destroyed first.
    using Transport = std::function<void(const FeatureFlagRequest &request, QObject *context,
        std::function<void(FeatureFlagTransportReply)> done)>;

    struct Options {
        // The flags file; empty means defaultFilePath().
        QString filePath;
        AnalyticsClientConfig config;
        // Asked at every fetch; empty means off.
        std::function<bool()> analyticsEnabled;
        // Empty means an HTTP transport of the store's own.
        Transport transport;
        // The time of fetches and of the status line; null means the system clock.
        const Clock *clock = nullptr;
    };

    explicit FeatureFlagStore(Options options, QObject *parent = nullptr);
    ~FeatureFlagStore() override;

    // <storage home>/.orrin-mcp/feature-flags.json.
    static QString defaultFilePath();

    // Sends over the given network access manager: a status outside 200-299 or a network error
    // is a failure with the network layer's description.
    static Transport networkTransport(QNetworkAccessManager *manager);

    // The decide request for a configuration and distinct id; nothing when the host gives no URL.
    [[nodiscard]] static std::optional<FeatureFlagRequest> decideRequest(
        const AnalyticsClientConfig &config, const QString &distinctId);
    // The "featureFlags" object of a decide response as flag values: a non-empty string is on,
    // an empty one off, booleans and the numbers 0 and 1 count as themselves, anything else is
    // skipped. Nothing when the body is no object with a "featureFlags" object.
    [[nodiscard]] static std::optional<FeatureFlagValues> parseDecideResponse(const QByteArray &body);

    // Fetches the remote values; refreshFinished() follows once the outcome is applied.
    Q_INVOKABLE void refresh();
    // Runs refresh() once, from the event loop; later calls do nothing.
    void refreshOnLaunch();

    [[nodiscard]] std::optional<bool> overrideFor(LMRFeatureFlag flag) const;
    // A value sets the override, nothing removes it; the file is written at once.
    void setOverride(LMRFeatureFlag flag, std::optional<bool> value);

    [[nodiscard]] bool isOn(LMRFeatureFlag flag) const;
    [[nodiscard]] FeatureFlagSource source(LMRFeatureFlag flag) const;

    [[nodiscard]] const FeatureFlagValues &remoteValues() const { return m_remote; }
    [[nodiscard]] const FeatureFlagValues &overrides() const { return m_overrides; }
    [[nodiscard]] const FetchState &fetchState() const { return m_fetchState; }
    [[nodiscard]] std::optional<QDateTime> lastFetchedAt() const { return m_lastFetchedAt; }
    [[nodiscard]] const QString &filePath() const { return m_filePath; }
    [[nodiscard]] QString lastFetchDescription() const;
    // Set when the flags file could not be decoded and was moved aside; names the saved file.
    [[nodiscard]] const QString &lastError() const { return m_lastError; }

    // For the views, by flag key.
    Q_INVOKABLE bool isEnabled(const QString &key) const;
    Q_INVOKABLE QString sourceName(const QString &key) const;
    // true or false sets the override, anything else removes it.
    Q_INVOKABLE void setOverrideValue(const QString &key, const QVariant &value);

signals:
    void remoteValuesChanged();
    void overridesChanged();
    void fetchStateChanged();
    void lastErrorChanged();
    void refreshFinished();

private:
    QVariantMap remoteValuesMap() const;
    QVariantMap overridesMap() const;
    QDateTime now() const;
    void load();
    void persist() const;
    void setFetchState(FetchState state);
    void applyReply(const FeatureFlagTransportReply &reply);

    QString m_filePath;
    AnalyticsClientConfig m_config;
    std::function<bool()> m_analyticsEnabled;
    Transport m_transport;
    const Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
    QNetworkAccessManager *m_network = nullptr;

    FeatureFlagValues m_remote;
    FeatureFlagValues m_overrides;
    FetchState m_fetchState;
    std::optional<QDateTime> m_lastFetchedAt;
    QString m_lastError;
    bool m_launchRefreshStarted = false;
};

} // namespace zarvo
