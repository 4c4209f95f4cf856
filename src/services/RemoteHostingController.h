#pragma once

#include "core/Scheduler.h"
#include "services/RemoteCredentialStore.h"
#include "services/RemoteHostCredential.h"
#include "services/RemoteHostOutput.h"
#include "services/RemoteRelayClient.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace zarvo {

class Defaults;
class SecretStore;
class UrlOpener;

// Remote hosting through the relay: pairing this machine with an account in the user's browser,
// running the companion backend as the host process while hosting is on, and disconnecting the
// account. Main thread only; every change emits changed().
class RemoteHostingController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString relayOrigin READ relayOrigin WRITE setRelayOrigin NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString pairingCode READ pairingCode NOTIFY changed)
    Q_PROPERTY(QUrl pairingUrl READ pairingUrl NOTIFY changed)
    Q_PROPERTY(bool isPairing READ isPairing NOTIFY changed)
    Q_PROPERTY(bool isHosting READ isHosting NOTIFY changed)
    Q_PROPERTY(bool isDisconnecting READ isDisconnecting NOTIFY changed)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    Q_PROPERTY(QString accountUser READ accountUser NOTIFY changed)
public:
    static inline const QString kHostingEnabledKey = QStringLiteral("remoteHostingEnabled");
    static constexpr qint64 kPollIntervalMs = 2000;
    static constexpr qint64 kPairingDeadlineMs = 300000;
    static constexpr qint64 kStopGraceMs = 5000;
    static constexpr qint64 kQuitGraceMs = 2000;

    struct Options {
        Scheduler *scheduler = nullptr;
        SecretStore *secrets = nullptr;
        Defaults *defaults = nullptr;
        UrlOpener *urlOpener = nullptr;
        // The backend executable run in its remote-host mode.
        QString backendPath;
        // The deployment's relay origin, used until an account is paired; nothing when unset.
        std::optional<QString> configuredRelayOrigin;
        // Takes the place of the network for relay requests.
        RemoteRelayClient::Override relayOverride;
        // Trust only these certificates for the relay's TLS (tests).
        std::optional<QList<QSslCertificate>> trustedCertificates;
        // The pairing secret's random bytes; the system generator when unset.
        std::function<std::optional<QByteArray>(int)> randomBytes;
    };

    explicit RemoteHostingController(Options options, QObject *parent = nullptr);
    ~RemoteHostingController() override;

    // The relay origin of a deployment: ZARVO_RELAY_ORIGIN when set (also empty), else nothing.
    static std::optional<QString> relayOriginFromEnvironment();

    QString relayOrigin() const { return m_relayOrigin; }
    void setRelayOrigin(const QString &origin);
    QString status() const { return m_status; }
    QString pairingCode() const { return m_pairingCode.value_or(QString()); }
    QUrl pairingUrl() const { return m_pairingUrl.value_or(QUrl()); }
    bool isPairing() const { return m_isPairing; }
    bool isHosting() const { return m_isHosting; }
    bool isDisconnecting() const { return m_isDisconnecting; }
    bool hasAccount() const { return m_account.has_value(); }
    QString accountUser() const { return m_account ? m_account->user : QString(); }
    const std::optional<RemoteHostCredential> &account() const { return m_account; }

    Q_INVOKABLE void createAccountOrSignIn();
    Q_INVOKABLE void cancelPairing();
    Q_INVOKABLE void startHosting();
    // With true (the quit road) the preference stays and the host gets 2 s before it is killed;
    // with false the preference is cleared and it gets 5 s, on a timer.
    Q_INVOKABLE void stopHosting(bool preservePreference);
    Q_INVOKABLE void disconnectAccount();
    bool hostingEnabledPreference() const;

    // The running host process, for tests.
    QProcess *hostProcess() const { return m_process; }

signals:
    void changed();

private:
    struct Pairing;

    void setStatus(const QString &status);
    void setHostingPreference(bool enabled);
    bool isCurrent(const std::shared_ptr<Pairing> &pairing) const;
    void onStartReply(const std::shared_ptr<Pairing> &pairing, const RelayResult &result);
    void waitAndPoll(const std::shared_ptr<Pairing> &pairing);
    void onPollReply(const std::shared_ptr<Pairing> &pairing, const RelayResult &result);
    void completePairing(const std::shared_ptr<Pairing> &pairing, const QJsonObject &reply);
    void failPairing(const std::shared_ptr<Pairing> &pairing);
    void sendCancel(
        const QString &origin, const QString &id, const QString &secret, std::function<void(bool)> done);
    void clearPairingState();

    void onHostStarted(QProcess *process);
    void onHostWrote(QProcess *process, qint64 bytes);
    void onHostOutput(QProcess *process);
    void onHostFinished(QProcess *process);
    void onHostError(QProcess *process, int error);
    void stopProcess(bool quitting);

    Scheduler &m_scheduler;
    Defaults &m_defaults;
    UrlOpener &m_urlOpener;
    RemoteCredentialStore m_credentials;
    RemoteRelayClient m_relay;
    QString m_backendPath;
    std::function<std::optional<QByteArray>(int)> m_randomBytes;

    QString m_relayOrigin;
    std::optional<RemoteHostCredential> m_account;
    QString m_status;
    std::optional<QString> m_pairingCode;
    std::optional<QUrl> m_pairingUrl;
    bool m_isPairing = false;
    bool m_isHosting = false;
    bool m_isDisconnecting = false;

    std::shared_ptr<Pairing> m_pairing;
    QUuid m_generation;

    QPointer<QProcess> m_process;
    // Bytes of the start line not yet taken by the host's input. QProcess::write() only queues
    // them; hosting has started once the host's pipe has taken all of them.
    qint64 m_startLineLeft = 0;
    RemoteHostOutput m_output;
};

} // namespace zarvo
