/*
 * Drives pairing, hosting and disconnecting as chains of callbacks that share one status text.
 * Pairing asks the relay for a code, opens the browser page and polls until the relay names the
 * account, which is stored before it is used. Hosting needs that account: it starts the backend,
 * writes one line with the credential to its input and counts as on once that line is taken.
 * Replies of an abandoned pairing are told by a generation id, signals of an abandoned process by
 * comparing it with m_process.
 */
#include "services/RemoteHostingController.h"

#include "core/Crypto.h"
#include "platform/Defaults.h"
#include "platform/PlatformWording.h"
#include "platform/SecretStore.h"
#include "platform/UrlOpener.h"
#include "services/RemoteHostingPolicy.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>

namespace zarvo {

namespace {

const QString kOffText = QStringLiteral("Off");
const QString kConnectedAccountText = QStringLiteral("Connected account. Hosting is off.");
const QString kNoRandomText = QStringLiteral("Secure pairing is unavailable.");
const QString kOpeningText = QStringLiteral("Opening secure sign-in...");
const QString kEnterCodeText = QStringLiteral("Enter this code in the browser, then return here.");
const QString kPairedText = QStringLiteral("Account connected. Choose Start hosting when ready.");
const QString kPairingFailedText
    = QStringLiteral("Pairing expired or the service is unavailable. Try again.");
const QString kCancelledText = QStringLiteral("Pairing cancelled.");
const QString kCancelUnconfirmedText
    = QStringLiteral("Cancelled locally. The service could not confirm cancellation; the browser pairing "
                     "expires within five minutes.");
const QString kNoBackendText
    = QStringLiteral("This build does not include the remote host. Install a configured Zarvo build.");
const QString kStartFailedText = QStringLiteral("Could not start the local host.");
const QString kConnectingText = QStringLiteral("Connecting...");
const QString kHostStoppedText = QStringLiteral("Host stopped. Choose Start hosting to reconnect.");
const QString kRevokingText = QStringLiteral("Revoking remote access...");
const QString kDisconnectedText = QStringLiteral("Disconnected. Remote access has been revoked.");
const QString kDisconnectFailedText = QStringLiteral(
    "Hosting is off. Reconnect to the internet and try Disconnect again to revoke the account connection.");

// Without padding, 32 bytes become 43 characters.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A missing member and one of another type both give nothing, while an empty text counts as
// present.
std::optional<QString> textMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

// The state of one pairing attempt. Callbacks share its ownership, so a late reply can still read
// its id and secret after m_pairing was reset.
struct RemoteHostingController::Pairing {
    // Copy of m_generation at the start; once the two differ, the attempt is stale.
    QUuid generation;
    QString originText;
    QUrl originUrl;
    QString secret;
    QString digest;
    // Empty until the relay's start reply was accepted; an empty id means there is nothing to
    // cancel at the relay.
    QString id;
    bool cancelled = false;
    // Cancels the request now running; empty between requests.
    RelayCancel inFlight;
    TimerId wait;
    // On the time scale of the scheduler's elapsedMs(), not the wall clock.
    qint64 deadlineMs = 0;
};

// The four pointers in the options are dereferenced at once and kept as references: none may be
// null, and the objects must outlive the controller.
RemoteHostingController::RemoteHostingController(Options options, QObject *parent)
    : QObject(parent)
    , m_scheduler(*options.scheduler)
    , m_defaults(*options.defaults)
    , m_urlOpener(*options.urlOpener)
    , m_credentials(*options.secrets)
    , m_relay(*options.scheduler, std::move(options.relayOverride))
    , m_backendPath(std::move(options.backendPath))
    , m_randomBytes(std::move(options.randomBytes))
    , m_generation(QUuid::createUuid())
{
    if (options.trustedCertificates)
        m_relay.setTrustedCertificates(*options.trustedCertificates);
    if (!m_randomBytes)
        m_randomBytes = [](int count) { return Crypto::randomBytes(count); };
    // A stored account's origin wins over the configured one, since its credential belongs to that
    // relay. Hosting is not started here, even when the preference is on.
    m_account = m_credentials.load();
    if (m_account)
        m_relayOrigin = m_account->origin;
    else
        m_relayOrigin = options.configuredRelayOrigin.value_or(QString());
    m_status = m_account ? kConnectedAccountText : kOffText;
}

RemoteHostingController::~RemoteHostingController()
{
    // The host keeps running unless hosting was stopped; only its callbacks go.
    if (m_process)
        m_process->disconnect(this);
}

std::optional<QString> RemoteHostingController::relayOriginFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("ZARVO_RELAY_ORIGIN"))
        return std::nullopt;
    return qEnvironmentVariable("ZARVO_RELAY_ORIGIN");
}

void RemoteHostingController::setRelayOrigin(const QString &origin)
{
    // An unchanged value emits nothing, so a two-way binding cannot loop. A new value touches
    // neither the account nor a running pairing, which keep their own origin.
    if (origin == m_relayOrigin)
        return;
    m_relayOrigin = origin;
    emit changed();
}

void RemoteHostingController::setStatus(const QString &status)
{
    m_status = status;
    emit changed();
}

bool RemoteHostingController::hostingEnabledPreference() const
{
    const std::optional<QVariant> value = m_defaults.value(kHostingEnabledKey);
    // Only a stored boolean counts; a missing value or the text "true" reads as off.
    return value && value->typeId() == QMetaType::Bool && value->toBool();
}

void RemoteHostingController::setHostingPreference(bool enabled)
{
    m_defaults.setValue(kHostingEnabledKey, enabled);
}

// Pairing

bool RemoteHostingController::isCurrent(const std::shared_ptr<Pairing> &pairing) const
{
    return pairing->generation == m_generation;
}

void RemoteHostingController::createAccountOrSignIn()
{
    // An existing account has to be disconnected before another can be paired.
    if (m_account || m_isPairing)
        return;
    const std::optional<QUrl> origin = RemoteHostingPolicy::origin(m_relayOrigin);
    if (!origin)
        return;
    const std::optional<QByteArray> random = m_randomBytes(32);
    // A short result is refused as well, so the secret holds exactly 32 random bytes.
    if (!random || random->size() != 32) {
        setStatus(kNoRandomText);
        return;
    }
    auto pairing = std::make_shared<Pairing>();
    pairing->originText = RemoteHostingPolicy::originText(*origin);
    pairing->originUrl = *origin;
    pairing->secret = base64Url(*random);
    // The hash is taken over the 43-character text, not over the raw bytes. The start request
    // carries only this digest; poll and cancel requests carry the secret itself.
    pairing->digest = base64Url(Crypto::sha256(pairing->secret.toUtf8()));
    // From here on, callbacks of any earlier attempt fail isCurrent().
    m_generation = QUuid::createUuid();
    pairing->generation = m_generation;
    m_pairing = pairing;
    m_isPairing = true;
    m_status = kOpeningText;
    emit changed();

    pairing->inFlight = m_relay.send(QStringLiteral("/api/pair/start"), pairing->originText,
        { { QStringLiteral("digest"), pairing->digest } }, std::nullopt, "POST", this,
        [this, pairing](RelayResult result) { onStartReply(pairing, result); });
}

void RemoteHostingController::onStartReply(const std::shared_ptr<Pairing> &pairing, const RelayResult &result)
{
    // The request is over, so cancelPairing() must not find a handle for it.
    pairing->inFlight = nullptr;
    if (!result.ok())
        return failPairing(pairing);
    const std::optional<QString> id = textMember(*result.object, "id");
    const std::optional<QString> code = textMember(*result.object, "code");
    const std::optional<QString> url = textMember(*result.object, "url");
    const QUrl page(url.value_or(QString()), QUrl::StrictMode);
    // The page has to pass the policy's check against this pairing's origin before the browser is
    // sent to it.
    if (!id || !code || !url || !RemoteHostingPolicy::isPairingPage(page, pairing->originUrl))
        return failPairing(pairing);
    // Tested only after the reply was checked, because cancelling at the relay needs a valid id.
    if (!isCurrent(pairing) || pairing->cancelled) {
        // Abandoned while the relay was starting it: let the relay drop it too.
        sendCancel(pairing->originText, *id, pairing->secret, {});
        return;
    }
    // From here on, failPairing() and cancelPairing() also tell the relay.
    pairing->id = *id;
    m_pairingCode = *code;
    m_pairingUrl = page;
    m_status = kEnterCodeText;
    emit changed();
    (void)m_urlOpener.open(page);
    // The five minutes count from the arrival of the code, not from the click that asked for it.
    pairing->deadlineMs = m_scheduler.elapsedMs() + kPairingDeadlineMs;
    waitAndPoll(pairing);
}

// Runs one round: wait, then poll. The next round is set up by onPollReply(), so polls never
// overlap and a slow reply stretches the interval.
void RemoteHostingController::waitAndPoll(const std::shared_ptr<Pairing> &pairing)
{
    // Checked before the wait, not after it: with 299,000 ms gone a poll is still scheduled, goes
    // out at about 301,000 ms and may still complete the pairing.
    if (m_scheduler.elapsedMs() >= pairing->deadlineMs)
        return failPairing(pairing);
    pairing->wait = m_scheduler.schedule(kPollIntervalMs, this, [this, pairing] {
        // The timer has fired, so cancelPairing() must not cancel it again.
        pairing->wait = {};
        if (!isCurrent(pairing) || pairing->cancelled)
            return;
        pairing->inFlight = m_relay.send(QStringLiteral("/api/pair/poll"), pairing->originText,
            { { QStringLiteral("id"), pairing->id } }, pairing->secret, "POST", this,
            [this, pairing](RelayResult result) { onPollReply(pairing, result); });
    });
}

void RemoteHostingController::onPollReply(const std::shared_ptr<Pairing> &pairing, const RelayResult &result)
{
    pairing->inFlight = nullptr;
    if (!isCurrent(pairing) || pairing->cancelled)
        return;
    // One failed poll ends the pairing; there is no retry.
    if (!result.ok())
        return failPairing(pairing);
    const QJsonObject &reply = *result.object;
    const std::optional<QString> host = textMember(reply, "host");
    // A good reply that is not yet "paired", or lacks a valid host or a user, leads to another
    // poll. An absent status compares unequal here.
    if (textMember(reply, "status") == QLatin1String("paired") && host && RemoteHostingPolicy::isHostId(*host)
        && textMember(reply, "user"))
        return completePairing(pairing, reply);
    waitAndPoll(pairing);
}

void RemoteHostingController::completePairing(
    const std::shared_ptr<Pairing> &pairing, const QJsonObject &reply)
{
    // The members can be dereferenced because onPollReply() has checked both. The pairing secret
    // lives on as the host's credential.
    RemoteHostCredential credential { pairing->originText, *textMember(reply, "host"),
        *textMember(reply, "user"), pairing->secret };
    // Stored first, so no account is shown that would be missing after a restart. When storing
    // fails, failPairing() also cancels the pairing at the relay.
    if (!m_credentials.save(credential).done())
        return failPairing(pairing);
    m_account = credential;
    m_relayOrigin = pairing->originText;
    m_pairing.reset();
    clearPairingState();
    m_status = kPairedText;
    emit changed();
}

void RemoteHostingController::failPairing(const std::shared_ptr<Pairing> &pairing)
{
    // A stale attempt must not overwrite the state and status of the one that replaced it.
    if (!isCurrent(pairing))
        return;
    if (!pairing->id.isEmpty())
        sendCancel(pairing->originText, pairing->id, pairing->secret, {});
    m_pairing.reset();
    clearPairingState();
    m_status = kPairingFailedText;
    emit changed();
}

void RemoteHostingController::clearPairingState()
{
    m_isPairing = false;
    m_pairingCode.reset();
    m_pairingUrl.reset();
}

// Passes the relay's answer to `done`, which may be empty when nobody waits for it. The request's
// own cancel handle is dropped, so it cannot be recalled.
void RemoteHostingController::sendCancel(
    const QString &origin, const QString &id, const QString &secret, std::function<void(bool)> done)
{
    (void)m_relay.send(QStringLiteral("/api/pair/cancel"), origin, { { QStringLiteral("id"), id } }, secret,
        "POST", this, [done = std::move(done)](RelayResult result) {
            if (done)
                done(result.ok());
        });
}

void RemoteHostingController::cancelPairing()
{
    // Makes the running attempt stale before anything else happens. The same value later tells
    // whether the relay's confirmation still belongs to this cancellation.
    m_generation = QUuid::createUuid();
    const QUuid mine = m_generation;
    const std::shared_ptr<Pairing> pairing = std::move(m_pairing);
    m_pairing.reset();
    std::optional<QString> origin;
    QString id;
    QString secret;
    if (pairing) {
        pairing->cancelled = true;
        if (pairing->wait.isValid())
            m_scheduler.cancel(pairing->wait);
        if (pairing->inFlight) {
            // Moved out first, so the pairing no longer holds the handle while it is being called.
            const RelayCancel cancel = std::move(pairing->inFlight);
            pairing->inFlight = nullptr;
            cancel();
        }
        if (!pairing->id.isEmpty()) {
            // The pairing's own relay, whatever the origin field shows by now.
            origin = pairing->originText;
            id = pairing->id;
            secret = pairing->secret;
        }
    }
    clearPairingState();
    // The local state is off at once; the relay's answer, if one is awaited, replaces this text
    // later.
    m_status = kOffText;
    emit changed();
    if (origin) {
        sendCancel(*origin, id, secret, [this, mine](bool confirmed) {
            // A pairing started, or a second cancel made, in the meantime has changed the
            // generation, and its status must stay.
            if (m_generation == mine)
                setStatus(confirmed ? kCancelledText : kCancelUnconfirmedText);
        });
    }
}

// Hosting

void RemoteHostingController::startHosting()
{
    // m_process is set as soon as a start is tried, so a second call does nothing even before
    // hosting counts as on.
    if (m_isDisconnecting || m_process || !m_account || !RemoteHostingPolicy::origin(m_account->origin))
        return;
    const QFileInfo executable(m_backendPath);
    if (m_backendPath.isEmpty() || !executable.isFile() || !executable.isExecutable()) {
        setStatus(kNoBackendText);
        return;
    }
    auto *process = new QProcess(this);
    process->setProgram(executable.absoluteFilePath());
    process->setArguments({ QStringLiteral("zarvo-remote-host") });
    // Nothing here reads the host's error output, so it is discarded instead of piling up in the
    // process object.
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process, &QProcess::started, this, [this, process] { onHostStarted(process); });
    connect(process, &QProcess::bytesWritten, this,
        [this, process](qint64 bytes) { onHostWrote(process, bytes); });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] { onHostOutput(process); });
    connect(process, &QProcess::finished, this, [this, process] { onHostFinished(process); });
    connect(process, &QProcess::errorOccurred, this,
        [this, process](QProcess::ProcessError error) { onHostError(process, error); });
    // Set before start(), because the handlers ignore signals of a process that is not m_process,
    // and a failure can be reported from within start().
    m_process = process;
    // Half a line left by an earlier host would otherwise be joined to the first line of this one.
    m_output.clear();
    process->start();
}

void RemoteHostingController::onHostStarted(QProcess *process)
{
    if (m_process != process)
        return;
    // The account is present here: disconnectAccount() lets go of the process before it can clear
    // the account. Sent through the input, the credential does not show in the process's
    // arguments.
    const QJsonObject line { { QStringLiteral("origin"), m_account->origin },
        { QStringLiteral("host"), m_account->host },
        { QStringLiteral("credential"), m_account->credential } };
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // The write only queues the line: whether it reached the host is told by bytesWritten (all of
    // it taken) or by a write error (the host closed its input first).
    m_startLineLeft = bytes.size();
    if (process->write(bytes) != bytes.size()) {
        // stopHosting() writes its own status, so the more exact text has to follow it.
        stopHosting(false);
        setStatus(kStartFailedText);
    }
}

void RemoteHostingController::onHostWrote(QProcess *process, qint64 bytes)
{
    if (m_process != process || m_startLineLeft <= 0)
        return;
    // The pipe may take the line in parts: of 150 bytes, a first report of 100 leaves 50, and
    // hosting is on only when those are gone too.
    m_startLineLeft -= bytes;
    if (m_startLineLeft > 0)
        return;
    m_isHosting = true;
    m_status = kConnectingText;
    // The preference is turned on only here, so a failed start never leaves it on.
    setHostingPreference(true);
    emit changed();
}

void RemoteHostingController::onHostOutput(QProcess *process)
{
    if (m_process != process)
        return;
    const RemoteHostOutput::Result result = m_output.append(process->readAllStandardOutput());
    // The host is stopped and the preference cleared; the general off status is what remains
    // shown.
    if (result.overflow)
        return stopHosting(false);
    for (const QString &text : result.statuses)
        setStatus(text);
}

void RemoteHostingController::onHostFinished(QProcess *process)
{
    if (m_process != process)
        return;
    // A host that ended before it took its start line never started.
    const bool started = m_startLineLeft <= 0;
    // `started` had to be read before this call, which sets m_startLineLeft to 0. The status comes
    // after it because stopHosting() sets one of its own.
    stopHosting(false);
    setStatus(started ? kHostStoppedText : kStartFailedText);
}

void RemoteHostingController::onHostError(QProcess *process, int error)
{
    // Other errors are left alone: a crash is also reported by finished(), whereas a failed start
    // is not and must be handled here.
    if (m_process != process)
        return;
    // Only the start line is ever written, so a write error means the host never got it.
    if (error == QProcess::FailedToStart || (error == QProcess::WriteError && m_startLineLeft > 0)) {
        stopHosting(false);
        setStatus(kStartFailedText);
    }
}

// Lets go of the process at once and ends it in steps: closed input, a polite request, then a
// kill. Callers may start a new host right after, while the old one is still ending.
void RemoteHostingController::stopProcess(bool quitting)
{
    QProcess *process = m_process;
    // Cleared first, so a handler that still runs takes the process for an abandoned one.
    m_process = nullptr;
    if (!process)
        return;
    process->disconnect(this);
    process->closeWriteChannel();
    // No further finished() will come from such a process, so it is deleted here. deleteLater() is
    // needed since the call may come from one of its own signals.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // The process is its own receiver here; the connection is made after disconnect(this) and does
    // not depend on the controller's handlers.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
    if (quitting) {
        // Blocks the caller, as no event loop may be left to run a timer: up to 2,000 ms, then 500
        // ms more after the kill.
        if (!process->waitForFinished(int(kQuitGraceMs))) {
            process->kill();
            (void)process->waitForFinished(500);
        }
        return;
    }
    // A host that ignores the request is ended for sure.
    QPointer<QProcess> guard(process);
    // The guard turns null once the process is deleted, so a host that ended within the 5 s is not
    // touched.
    m_scheduler.schedule(kStopGraceMs, process, [guard] {
        if (guard && guard->state() != QProcess::NotRunning)
            guard->kill();
    });
}

// Also works with no host running: the status is then still set to off and, with false, the
// preference cleared.
void RemoteHostingController::stopHosting(bool preservePreference)
{
    stopProcess(preservePreference);
    m_output.clear();
    m_startLineLeft = 0;
    m_isHosting = false;
    if (!preservePreference)
        setHostingPreference(false);
    m_status = PlatformWording::remoteHostingOffStatus();
    emit changed();
}

void RemoteHostingController::disconnectAccount()
{
    if (m_isDisconnecting)
        return;
    // The host goes first, and even without an account, so none keeps running on a credential
    // about to be revoked.
    stopHosting(false);
    if (!m_account)
        return;
    m_isDisconnecting = true;
    m_status = kRevokingText;
    emit changed();
    const RemoteHostCredential account = *m_account;
    (void)m_relay.send(QStringLiteral("/hosts/") + account.host, account.origin, {}, account.credential,
        "DELETE", this, [this](RelayResult result) {
            m_isDisconnecting = false;
            // The local copy is removed only after the relay has agreed. If either step fails, the
            // account stays in memory, so Disconnect can be tried again with the same credential.
            // An item already missing counts as gone.
            const bool gone = result.ok() && !m_credentials.remove().unavailable();
            if (gone)
                m_account.reset();
            m_status = gone ? kDisconnectedText : kDisconnectFailedText;
            emit changed();
        });
}

} // namespace zarvo
