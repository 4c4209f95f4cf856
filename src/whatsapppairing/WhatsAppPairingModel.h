#pragma once

#include "core/Scheduler.h"
#include "whatsapp/WhatsAppQRSession.h"
#include "whatsapp/WhatsAppRecoveryState.h"
#include "whatsapp/WhatsAppSessionReset.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace zarvo {

class WhatsAppServiceControl;

// The "Connect WhatsApp" window's state: the recovery marker first, then the instructions, the
// service start, one QR subscription while a code is awaited or shown, the code's 20-second
// countdown, success (the window closes 1.5 s later) or an error with Retry. It never retries on
// its own.
class WhatsAppPairingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString qrPayload READ qrPayload NOTIFY phaseChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY phaseChanged)
    Q_PROPERTY(QString recoveryTitle READ recoveryTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString recoveryCopy READ recoveryCopy NOTIFY phaseChanged)
    Q_PROPERTY(QImage qrImage READ qrImage NOTIFY qrImageChanged)
    Q_PROPERTY(bool qrRenderFailed READ qrRenderFailed NOTIFY qrImageChanged)
    Q_PROPERTY(double countdownFraction READ countdownFraction NOTIFY countdownChanged)
    Q_PROPERTY(int countdownSeconds READ countdownSeconds NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownDescription READ countdownDescription NOTIFY countdownChanged)
    Q_PROPERTY(bool confirmReset READ confirmReset NOTIFY confirmResetChanged)
    Q_PROPERTY(bool resetRunning READ resetRunning NOTIFY resetRunningChanged)

public:
    enum class Phase {
        CheckingSentinel,
        LoggedOutRecovery,
        AwaitingUserReady,
        StartingDaemon,
        Subscribing,
        AwaitingFirstQR,
        AwaitingScan,
        PairingHandshake,
        Connected,
        Error,
    };
    Q_ENUM(Phase)

    static constexpr qint64 kTickMs = 200;
    static constexpr qint64 kCodeLifetimeMs = 20'000;
    static constexpr qint64 kCloseAfterMs = 1'500;

    static inline const QString kCrashLooping = QStringLiteral(
        "WhatsApp couldn't connect after several tries. Open Settings and toggle WhatsApp off, then back "
        "on, to try a fresh pair.");
    static inline const QString kConnectionDropped = QStringLiteral(
        "Couldn't reach WhatsApp. The connection dropped before pairing completed. Try Retry, or quit and "
        "reopen Zarvo if it keeps failing.");

    struct Dependencies {
        // A new, unstarted session per subscription attempt; empty: a real one.
        std::function<std::unique_ptr<WhatsAppQRSession>()> makeSession;
        // Reads the recovery marker (off the main thread); empty: the real marker.
        std::function<std::optional<WhatsAppRecoveryState>()> readMarker;
        WhatsAppSessionReset::Options reset;
    };

    WhatsAppPairingModel(WhatsAppServiceControl &service, Scheduler &scheduler,
        Dependencies dependencies = {}, QObject *parent = nullptr);
    ~WhatsAppPairingModel() override;

    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] QString qrPayload() const { return m_phase == Phase::AwaitingScan ? m_payload : QString(); }
    [[nodiscard]] QString errorMessage() const { return m_phase == Phase::Error ? m_payload : QString(); }
    [[nodiscard]] WhatsAppRecoveryReason recoveryReason() const { return m_recoveryReason; }
    [[nodiscard]] QString recoveryTitle() const;
    [[nodiscard]] QString recoveryCopy() const;
    [[nodiscard]] QImage qrImage() const { return m_qrImage; }
    [[nodiscard]] bool qrRenderFailed() const { return m_qrRenderFailed; }
    [[nodiscard]] double countdownFraction() const;
    [[nodiscard]] int countdownSeconds() const;
    [[nodiscard]] QString countdownDescription() const;
    [[nodiscard]] bool confirmReset() const { return m_confirmReset; }
    [[nodiscard]] bool resetRunning() const { return m_resetRunning; }
    [[nodiscard]] static bool isSubscriptionPhase(Phase phase);

    // The window was shown: starts afresh, reads the marker, then shows recovery or the
    // instructions.
    Q_INVOKABLE void appear();
    // "Ready to scan".
    Q_INVOKABLE void beginPairing();
    // "Retry": subscribes again; the service is not started again.
    Q_INVOKABLE void retry();
    // "Reconnect…": asks for the wipe confirmation.
    Q_INVOKABLE void requestReset();
    // The confirmation's "Reconnect": starts the reset, unless one runs already.
    Q_INVOKABLE void acceptReset();
    // The confirmation was dismissed without it.
    Q_INVOKABLE void dismissReset();
    // The window is closing: the subscription and the close timer end (a running reset goes on).
    Q_INVOKABLE void windowClosed();

signals:
    void phaseChanged();
    void qrImageChanged();
    void countdownChanged();
    void confirmResetChanged();
    void resetRunningChanged();
    // Close the window "whatsapp-pairing".
    void dismissRequested();

private:
    void setPhase(Phase phase, QString payload = {});
    void onStatusChanged();
    void startSubscription();
    void stopSubscription();
    void onSessionEvent(const WhatsAppQRSession::Event &event);
    void showCode(const QString &payload);
    void tick();

    WhatsAppServiceControl &m_service;
    Scheduler &m_scheduler;
    Dependencies m_deps;
    Phase m_phase = Phase::CheckingSentinel;
    QString m_payload; // the code of AwaitingScan, the message of Error
    WhatsAppRecoveryReason m_recoveryReason = WhatsAppRecoveryReason::LoggedOut;
    std::unique_ptr<WhatsAppQRSession> m_session;
    QImage m_qrImage;
    bool m_qrRenderFailed = false;
    qint64 m_expiresAtMs = 0;
    qint64 m_nowMs = 0;
    TimerId m_tick;
    TimerId m_closeTimer;
    bool m_confirmReset = false;
    bool m_resetRunning = false;
    bool m_closed = false;
    quint64 m_appearToken = 0;
};

} // namespace zarvo
