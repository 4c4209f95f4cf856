/*
 * Drives pairing as a phase machine fed by user calls, service status changes, session events and
 * scheduler timers. After appear() has reset the fields, phase changes go through setPhase(),
 * which compares the old phase with the new one to start or stop the session, the countdown tick
 * and the close timer. m_payload is shared between the QR text and the error message, and the
 * phase decides which of the two it is. Late replies are filtered: marker reads by m_appearToken,
 * session events by the current session, reset results by m_closed.
 */
#include "whatsapppairing/WhatsAppPairingModel.h"

#include "platform/PlatformWording.h"
#include "whatsapp/WhatsAppRPCClient.h"
#include "whatsapp/WhatsAppServiceControl.h"
#include "whatsapppairing/WhatsAppQRCodeRenderer.h"

#include <cmath>

namespace zarvo {

using Event = WhatsAppQRSession::Event;

WhatsAppPairingModel::WhatsAppPairingModel(
    WhatsAppServiceControl &service, Scheduler &scheduler, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_scheduler(scheduler)
    , m_deps(std::move(dependencies))
{
    // Empty hooks are replaced once here, so appear() and startSubscription() can call them
    // without a check.
    if (!m_deps.makeSession)
        m_deps.makeSession = [] { return std::make_unique<WhatsAppQRSession>(); };
    if (!m_deps.readMarker)
        m_deps.readMarker = [] { return WhatsAppRecoveryState::current(); };
    m_nowMs = m_scheduler.elapsedMs();
    connect(&m_service, &WhatsAppServiceControl::statusChanged, this, &WhatsAppPairingModel::onStatusChanged);
}

WhatsAppPairingModel::~WhatsAppPairingModel()
{
    m_scheduler.cancel(m_tick);
    m_scheduler.cancel(m_closeTimer);
}

// setPhase() starts a session on entering this group and ends it on leaving, so a move inside it,
// such as Subscribing to AwaitingFirstQR, keeps the same session. A new phase that needs the event
// stream must be listed here, or entering it would cancel the session.
bool WhatsAppPairingModel::isSubscriptionPhase(Phase phase)
{
    return phase == Phase::Subscribing || phase == Phase::AwaitingFirstQR || phase == Phase::AwaitingScan
        || phase == Phase::PairingHandshake;
}

QString WhatsAppPairingModel::recoveryTitle() const
{
    return m_recoveryReason == WhatsAppRecoveryReason::SessionUnreadable ? QStringLiteral("Sign-in expired")
                                                                         : QStringLiteral("Disconnected");
}

QString WhatsAppPairingModel::recoveryCopy() const
{
    if (m_recoveryReason == WhatsAppRecoveryReason::SessionUnreadable)
        return PlatformWording::whatsAppSessionUnreadableRecovery();
    return PlatformWording::whatsAppUnlinkedRecovery();
}

double WhatsAppPairingModel::countdownFraction() const
{
    // With a deadline at 27000 ms and m_nowMs at 12000 ms, 15 s remain and the result is 15 / 20 =
    // 0.75. After the deadline it rests at 0 until another code arrives.
    const double remaining = double(m_expiresAtMs - m_nowMs) / 1000.0;
    if (remaining < 0)
        return 0;
    return std::min(remaining / (kCodeLifetimeMs / 1000.0), 1.0);
}

int WhatsAppPairingModel::countdownSeconds() const
{
    // Rounds to the nearest second: 12.5 s left gives 13, and 0.4 s left already gives 0.
    return int(std::lround(countdownFraction() * (kCodeLifetimeMs / 1000.0)));
}

QString WhatsAppPairingModel::countdownDescription() const
{
    return QStringLiteral("Pairing code expires in %1 seconds").arg(countdownSeconds());
}

void WhatsAppPairingModel::appear()
{
    // Each showing starts afresh (a reset still running goes on).
    windowClosed();
    // windowClosed() has just set this flag, so it can only be cleared after that call.
    m_closed = false;
    m_confirmReset = false;
    m_qrImage = QImage();
    m_qrRenderFailed = false;
    m_expiresAtMs = m_nowMs = m_scheduler.elapsedMs();
    // Assigned directly, because setPhase() would return without a signal if the phase were
    // already this one with an empty payload. The signals below wait until the fields are reset,
    // so listeners read a consistent state.
    m_phase = Phase::CheckingSentinel;
    m_payload.clear();
    emit phaseChanged();
    emit qrImageChanged();
    emit countdownChanged();
    emit confirmResetChanged();
    // If the window is shown twice quickly, the first read may finish while the phase is
    // CheckingSentinel again. Its token, 1 against 2 for instance, is then what tells it apart.
    const quint64 token = ++m_appearToken;
    // Copied so that the background call does not reach into this object's members.
    auto read = m_deps.readMarker;
    WhatsAppRPCClient::runInBackground<std::optional<WhatsAppRecoveryState>>(
        read, this, [this, token](std::optional<WhatsAppRecoveryState> marker) {
            if (token != m_appearToken || m_phase != Phase::CheckingSentinel)
                return;
            if (marker) {
                // Set before the phase, since the recovery title and text are announced by
                // phaseChanged.
                m_recoveryReason = marker->reason;
                setPhase(Phase::LoggedOutRecovery);
            } else {
                setPhase(Phase::AwaitingUserReady);
            }
        });
}

void WhatsAppPairingModel::beginPairing()
{
    if (m_phase != Phase::AwaitingUserReady)
        return;
    if (m_service.status() == WhatsAppServiceControl::Status::Running) {
        setPhase(Phase::Subscribing);
        return;
    }
    // The phase first: a service that reports running at once is then seen.
    setPhase(Phase::StartingDaemon);
    m_service.start();
    // A start that goes nowhere (no program to run, the kill switch) changes nothing to be seen.
    if (m_phase == Phase::StartingDaemon)
        onStatusChanged();
}

void WhatsAppPairingModel::retry()
{
    // Leaving Error for a subscription phase makes setPhase() open a new session, and the default
    // empty payload clears the old message.
    if (m_phase == Phase::Error)
        setPhase(Phase::Subscribing);
}

void WhatsAppPairingModel::requestReset()
{
    if (m_phase != Phase::LoggedOutRecovery || m_confirmReset)
        return;
    m_confirmReset = true;
    emit confirmResetChanged();
}

void WhatsAppPairingModel::dismissReset()
{
    if (!m_confirmReset)
        return;
    m_confirmReset = false;
    emit confirmResetChanged();
}

void WhatsAppPairingModel::acceptReset()
{
    if (!m_confirmReset)
        return;
    dismissReset();
    // With a reset already under way, accepting just closes the confirmation.
    if (m_resetRunning)
        return;
    m_resetRunning = true;
    emit resetRunningChanged();
    // The reset may finish after this object is gone; the QPointer is null by then.
    QPointer<WhatsAppPairingModel> self(this);
    WhatsAppSessionReset::perform(
        m_service,
        [self](WhatsAppSessionReset::Outcome outcome) {
            if (!self)
                return;
            // Cleared before the m_closed check, otherwise a reset that ended behind a closed
            // window would block later ones.
            self->m_resetRunning = false;
            emit self->resetRunningChanged();
            if (self->m_closed)
                return;
            if (outcome.succeeded())
                self->setPhase(Phase::Subscribing);
            else
                self->setPhase(Phase::Error, outcome.message);
        },
        m_deps.reset);
}

void WhatsAppPairingModel::windowClosed()
{
    m_closed = true;
    stopSubscription();
    m_scheduler.cancel(m_tick);
    // setPhase() uses isValid() to decide whether a timer is needed, so a stale id left here would
    // keep the next countdown from ticking.
    m_tick = {};
    m_scheduler.cancel(m_closeTimer);
    m_closeTimer = {};
}

void WhatsAppPairingModel::setPhase(Phase phase, QString payload)
{
    const Phase old = m_phase;
    // A repeated phase with a different payload passes: a second code during AwaitingScan keeps
    // the session and the tick but still emits phaseChanged.
    if (old == phase && m_payload == payload)
        return;
    // Stored before a session can start, because onSessionEvent() compares m_phase.
    m_phase = phase;
    m_payload = std::move(payload);
    if (isSubscriptionPhase(old) && !isSubscriptionPhase(phase))
        stopSubscription();
    else if (!isSubscriptionPhase(old) && isSubscriptionPhase(phase))
        startSubscription();

    // The validity test keeps a replacement code from starting a second repeating timer.
    if (phase == Phase::AwaitingScan && !m_tick.isValid())
        m_tick = m_scheduler.scheduleRepeating(kTickMs, this, [this] { tick(); });
    else if (phase != Phase::AwaitingScan && m_tick.isValid()) {
        m_scheduler.cancel(m_tick);
        m_tick = {};
    }
    if (phase == Phase::Connected && !m_closeTimer.isValid()) {
        m_closeTimer = m_scheduler.schedule(kCloseAfterMs, this, [this] {
            // The id is dropped first, so slots of dismissRequested find no leftover timer.
            m_closeTimer = {};
            emit dismissRequested();
        });
    }
    emit phaseChanged();
}

void WhatsAppPairingModel::onStatusChanged()
{
    // The service status matters only while its start is awaited. Once subscribed, failures are
    // taken from the session's events.
    if (m_phase != Phase::StartingDaemon)
        return;
    switch (m_service.status()) {
    case WhatsAppServiceControl::Status::Running:
        setPhase(Phase::Subscribing);
        break;
    case WhatsAppServiceControl::Status::CrashLooping:
        setPhase(Phase::Error, kCrashLooping);
        break;
    case WhatsAppServiceControl::Status::Idle:
    case WhatsAppServiceControl::Status::Stopped:
        // Only a start that failed says why; a service not yet asked is still to come.
        if (const QString reason = m_service.notRunningReason(); !reason.isEmpty())
            setPhase(Phase::Error, reason);
        break;
    default:
        break;
    }
}

void WhatsAppPairingModel::startSubscription()
{
    stopSubscription();
    m_session = m_deps.makeSession();
    WhatsAppQRSession *session = m_session.get();
    connect(session, &WhatsAppQRSession::eventReceived, this, [this, session](const Event &event) {
        if (session == m_session.get())
            onSessionEvent(event);
    });
    // Started only after the connection is made, so that early events are not lost.
    session->start();
}

void WhatsAppPairingModel::stopSubscription()
{
    if (!m_session)
        return;
    // The session may be handing out the event that ended it: let it return first. Its
    // destructor then waits for a worker that, cancelled, has nothing left that blocks.
    WhatsAppQRSession *session = m_session.release();
    session->disconnect(this);
    session->cancel();
    session->deleteLater();
}

void WhatsAppPairingModel::onSessionEvent(const Event &event)
{
    switch (event.kind) {
    case Event::Kind::Subscribed:
        // The guard keeps a late Subscribed event from pulling the phase back once a code is
        // shown.
        if (m_phase == Phase::Subscribing)
            setPhase(Phase::AwaitingFirstQR);
        break;
    case Event::Kind::QrUpdate:
        showCode(event.text);
        break;
    case Event::Kind::StateUpdate:
        if (event.text == QLatin1String("connecting"))
            setPhase(Phase::PairingHandshake);
        else if (event.text == QLatin1String("connected"))
            setPhase(Phase::Connected);
        break;
    case Event::Kind::Error:
        setPhase(Phase::Error, event.text);
        break;
    case Event::Kind::Closed:
        // Reaching Connected ends the session on purpose, so a close after that is not an error.
        if (m_phase != Phase::Connected)
            setPhase(Phase::Error, kConnectionDropped);
        break;
    }
}

void WhatsAppPairingModel::showCode(const QString &payload)
{
    // Rendered once on arrival; the tick only moves the countdown.
    m_qrImage = WhatsAppQRCodeRenderer::render(payload);
    // A failed rendering does not stop the flow: AwaitingScan is still entered, and this flag
    // tells the view that there is no image.
    m_qrRenderFailed = m_qrImage.isNull();
    emit qrImageChanged();
    m_nowMs = m_scheduler.elapsedMs();
    // The lifetime counts from arrival, so a code received at 7000 ms expires at 27000 ms. It is
    // set before setPhase() so that phaseChanged listeners see the new deadline.
    m_expiresAtMs = m_nowMs + kCodeLifetimeMs;
    setPhase(Phase::AwaitingScan, payload);
    emit countdownChanged();
}

void WhatsAppPairingModel::tick()
{
    // Reaching zero changes no phase; the timer runs until AwaitingScan is left or the window
    // closes.
    m_nowMs = m_scheduler.elapsedMs();
    emit countdownChanged();
}

} // namespace zarvo
