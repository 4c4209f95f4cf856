/*
 * Runs the cycle that brings a signed control manifest into force. A check fetches the manifest,
 * then its signature, verifies the pair, decodes it and compares its date with the manifest held
 * in memory. applyReconciled is the one place where a manifest takes effect, for the disk cache at
 * start as well as for a fetched one: reconcile works out the effective scope and minimum version
 * from the manifest and the stored high-water marks, and the send gate, the service stops and the
 * published banner follow from that. The links to other parts must be set before start(), because
 * the cache is applied inside that call.
 */
#include "shell/ControlManifestController.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "platform/BuildInfo.h"
#include "platform/Defaults.h"
#include "platform/UrlOpener.h"
#include "shell/ControlManifestVerifier.h"
#include "shell/SendGate.h"
#include "preferences/UpdaterController.h"
#include "shell/VersionCompare.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace zarvo {

using KillScope = ControlManifest::KillScope;

namespace {

// Trailing slashes are dropped so that the joined path has exactly one at the seam: an origin path
// of "/app/" gives "/app/control.json", and "/" gives "/control.json".
QUrl below(const QUrl &origin, const QString &path)
{
    QUrl url = origin;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

// The text of bytes that must be UTF-8; none when they are not.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
    // back for a next call that never comes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// Data and size are passed together, so the build values need not end in a null character.
ControlManifestController::Config ControlManifestController::defaultConfig()
{
    Config config;
    config.siteOrigin
        = QUrl(QString::fromUtf8(BuildInfo::siteOrigin().data(), qsizetype(BuildInfo::siteOrigin().size())));
    config.cacheFolder = AppStoragePaths::orrinDataFolder();
    config.publicKeyBase64 = QString::fromUtf8(
        BuildInfo::updatePublicKey().data(), qsizetype(BuildInfo::updatePublicKey().size()));
    config.currentVersion
        = QString::fromUtf8(BuildInfo::shortVersion().data(), qsizetype(BuildInfo::shortVersion().size()));
    return config;
}

// Everything from the config is copied or worked out here, so later changes to it have no effect.
// The scheduler, the defaults and the gate are held by reference and must outlive this object;
// without a gate argument the shared one is used.
ControlManifestController::ControlManifestController(
    Scheduler &scheduler, Defaults &defaults, Config config, SendGate *gate, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_defaults(defaults)
    , m_gate(gate ? *gate : SendGate::shared())
    , m_manifestUrl(below(config.siteOrigin, QStringLiteral("/control.json")))
    , m_signatureUrl(below(config.siteOrigin, QStringLiteral("/control.json.sig")))
    , m_cacheFolder(config.cacheFolder)
    , m_publicKeyBase64(config.publicKeyBase64)
    , m_currentVersion(config.currentVersion.isEmpty() ? QStringLiteral("0.0.0") : config.currentVersion)
    , m_network(new QNetworkAccessManager(this))
{
}

// The timer id is set by start(), so there is nothing to cancel when that never ran.
ControlManifestController::~ControlManifestController()
{
    if (m_timer.isValid())
        m_scheduler.cancel(m_timer);
}

void ControlManifestController::setServiceStops(ServiceStop imessageStop, ServiceStop whatsappStop)
{
    m_imessageStop = std::move(imessageStop);
    m_whatsappStop = std::move(whatsappStop);
}

void ControlManifestController::setUpdater(UpdaterController *updater)
{
    m_updater = updater;
}

QString ControlManifestController::cachePath() const
{
    return QDir(m_cacheFolder).filePath(QStringLiteral("control-manifest.json"));
}

QString ControlManifestController::cacheSignaturePath() const
{
    return QDir(m_cacheFolder).filePath(QStringLiteral("control-manifest.json.sig"));
}

void ControlManifestController::start()
{
    if (m_started)
        return;
    // Set before anything is applied, so a call to start() from a stateChanged handler returns at
    // once.
    m_started = true;
    // Applying the cache first puts a known kill in force before any network answer, and also when
    // the network is down. It is not persisted again, as it has just come from those files.
    if (auto cached = loadCached())
        applyReconciled(*cached, false, std::nullopt, std::nullopt);
    m_timer = m_scheduler.scheduleRepeating(kCheckIntervalMs, this, [this] { checkNow(); });
    // The first check is queued, not run inside start(), and does not wait for the first interval
    // to pass.
    m_scheduler.schedule(0, this, [this] { checkNow(); });
}

// Both files are needed, and the signature is verified again on every load because the files may
// have changed since they were written. A missing or unreadable file gives none without a log
// entry; only a failed verification is logged.
std::optional<ControlManifest> ControlManifestController::loadCached()
{
    const auto raw = RegularFile::read(cachePath(), kMaxBodyBytes);
    if (!raw)
        return std::nullopt;
    const auto signatureBytes = RegularFile::read(cacheSignaturePath(), kMaxBodyBytes);
    if (!signatureBytes)
        return std::nullopt;
    const auto signature = utf8Text(*signatureBytes.bytes);
    if (!signature)
        return std::nullopt;
    if (!ControlManifestVerifier::verify(*raw.bytes, *signature, m_publicKeyBase64)) {
        log(QStringLiteral("control_manifest_cache_rejected"),
            { { QStringLiteral("reason"), QStringLiteral("signature invalid") } });
        return std::nullopt;
    }
    return ControlManifest::decode(*raw.bytes).manifest;
}

void ControlManifestController::fetch(const QUrl &url, FetchDone done)
{
    CappedFetch::get(*m_network, url, kMaxBodyBytes, kRequestTimeoutMs, this, std::move(done));
}

void ControlManifestController::checkNow()
{
    // The answer arrives later, when the controller may already be gone; the guarded pointer turns
    // such a late answer into nothing.
    QPointer<ControlManifestController> self(this);
    fetch(m_manifestUrl, [self](FetchResult result) {
        if (self)
            self->onManifestFetched(std::move(result));
    });
}

void ControlManifestController::onManifestFetched(FetchResult manifest)
{
    if (!manifest.body) {
        finishWithFetchFailure(manifest.error);
        return;
    }
    QPointer<ControlManifestController> self(this);
    // The manifest bytes travel inside the callback, not in a member, so two overlapping checks
    // cannot pair one's manifest with the other's signature.
    fetch(m_signatureUrl, [self, bytes = *manifest.body](FetchResult signature) {
        if (self)
            self->onSignatureFetched(bytes, std::move(signature));
    });
}

void ControlManifestController::onSignatureFetched(const QByteArray &manifestBytes, FetchResult signature)
{
    if (!signature.body) {
        finishWithFetchFailure(signature.error);
        return;
    }
    const QString signatureText = utf8Text(*signature.body).value_or(QString());
    // Verification comes before decoding, so the contents of an unsigned document are never
    // interpreted.
    if (!ControlManifestVerifier::verify(manifestBytes, signatureText, m_publicKeyBase64)) {
        finishCheck(QStringLiteral("control manifest signature invalid — ignored"));
        return;
    }
    ControlManifest::DecodeResult decoded = ControlManifest::decode(manifestBytes);
    if (!decoded) {
        finishWithFetchFailure(decoded.error);
        return;
    }
    const ControlManifest &candidate = *decoded.manifest;
    const auto candidateMs = candidate.issuedAtMs();
    // Without a date the candidate could not be ordered against the manifest in force, so it is
    // dropped here and shouldAccept sees only dated candidates from this path.
    if (!candidateMs) {
        finishCheck(QStringLiteral("control manifest issued_at unparseable — ignored"));
        return;
    }
    m_lastCheck = m_scheduler.now();
    // The check counts as successful from here on, even if the manifest is then turned away as
    // older.
    m_lastCheckError.reset();
    const bool accept = shouldAccept(candidate, m_manifest);
    // A validly signed manifest older than the one in force is a replay or a stale copy: it
    // replaces neither the manifest in force nor the cache, and so cannot move later checks
    // back to comparing against an older date.
    const auto heldMs = m_manifest ? m_manifest->issuedAtMs() : std::nullopt;
    // With a held date of 2000, a candidate of 1000 ends here. One of exactly 2000 is not accepted
    // either, but it is not older, so it goes on to be applied again.
    if (!accept && heldMs && *candidateMs < *heldMs) {
        log(QStringLiteral("control_manifest_rollback_blocked"),
            { { QStringLiteral("incoming"), toString(candidate.killScope()) },
                { QStringLiteral("effective"), toString(m_killScope) } });
        emit stateChanged();
        emit checkFinished();
        return;
    }
    // A manifest of the same date is applied again without rewriting the cache. Each check
    // therefore sets the gate anew and stops a covered service that was started in the meantime.
    applyReconciled(candidate, accept, accept ? std::optional(manifestBytes) : std::nullopt,
        accept ? std::optional(signatureText) : std::nullopt);
    emit checkFinished();
}

// Without a manifest in force the failure is not published and any earlier error is cleared. A
// first run without a network thus shows no error, though the time of the check is still recorded.
void ControlManifestController::finishWithFetchFailure(const QString &description)
{
    finishCheck(m_manifest ? std::optional(QStringLiteral("control manifest fetch failed: ") + description)
                           : std::nullopt);
}

void ControlManifestController::finishCheck(std::optional<QString> error)
{
    m_lastCheck = m_scheduler.now();
    m_lastCheckError = std::move(error);
    emit stateChanged();
    emit checkFinished();
}

// The comparison is strict: 2000 against 2000 is refused. With no current manifest any dated
// candidate passes, even one older than the high-water marks; reconcile then keeps the kill those
// marks recorded.
bool ControlManifestController::shouldAccept(
    const ControlManifest &candidate, const std::optional<ControlManifest> &current)
{
    const auto candidateMs = candidate.issuedAtMs();
    if (!candidateMs)
        return false;
    if (!current)
        return true;
    const auto currentMs = current->issuedAtMs();
    if (!currentMs)
        return true;
    return *candidateMs > *currentMs;
}

// Scope and update state must be set before the enforce steps, which read them from the members
// and take only the kill reason as an argument.
void ControlManifestController::applyReconciled(const ControlManifest &manifest, bool persist,
    const std::optional<QByteArray> &rawData, const std::optional<QString> &signatureBase64)
{
    const Effective effective = reconcile(manifest);
    m_manifest = manifest;
    m_killScope = effective.scope;
    // Only a version below the minimum needs an update: 1.4.0 against a minimum of 1.5.0 does,
    // 1.4.0 against 1.4.0 does not.
    m_updateRequired = effective.minimumVersion
        && VersionCompare::order(m_currentVersion, *effective.minimumVersion)
            == VersionCompare::Order::ascending;
    // The date is compared as text, so applying the same manifest again at the next check does not
    // bring a dismissed banner back.
    if (manifest.banner && !(m_dismissedBannerIssuedAt && *m_dismissedBannerIssuedAt == manifest.issued_at))
        m_activeBanner = manifest.banner;
    else
        m_activeBanner.reset();
    // The marks store no reason, so a kill that comes from them alone is shown with the default
    // sentence.
    enforceSendGate(manifest.kill ? manifest.kill->reason : std::nullopt);
    enforceDaemons();
    if (m_updateRequired)
        log(QStringLiteral("forced_upgrade_required"),
            { { QStringLiteral("min"), *effective.minimumVersion } });
    if (m_killScope != KillScope::none) {
        // The two scopes differ only when the marks added something, for example a manifest with
        // none while whatsapp stays in effect.
        if (manifest.killScope() != m_killScope)
            log(QStringLiteral("control_manifest_rollback_blocked"),
                { { QStringLiteral("incoming"), toString(manifest.killScope()) },
                    { QStringLiteral("effective"), toString(m_killScope) } });
        log(QStringLiteral("kill_switch_applied"), { { QStringLiteral("scope"), toString(m_killScope) } });
    }
    // The received bytes are stored, not a new encoding, because the signature has to verify over
    // them at the next start.
    if (persist && rawData && signatureBase64)
        persistCache(*rawData, *signatureBase64);
    // Emitted last, so listeners read scope, update state and banner that belong together.
    emit stateChanged();
}

// Marks are used in two cases: when the manifest carries a kill itself, whatever its date, and
// when it carries none but is older than the marks. With marks of 2000 and all, a manifest of 3000
// without a kill lifts it, while one of 1000 leaves all in effect.
ControlManifestController::Effective ControlManifestController::reconcile(const ControlManifest &manifest)
{
    // Read before ratchetHighWater replaces them. Read afterwards, a newer manifest would be
    // compared with its own values and the earlier scope would be lost.
    const HighWater marks = highWater();
    const auto ms = manifest.issuedAtMs();
    ratchetHighWater(manifest);

    const bool marksExist = marks.issuedAtMs != 0;
    // A manifest without a readable date counts as older, so it cannot lift a kill.
    const bool older = !ms || *ms < marks.issuedAtMs;
    const KillScope own = manifest.killScope();
    Effective effective;
    bool marksMinimumTakesPart = false;
    if (own != KillScope::none) {
        effective.scope = marksExist ? ControlManifest::combined(own, marks.scope) : own;
        marksMinimumTakesPart = true;
    } else if (marksExist && older) {
        effective.scope = marks.scope;
        marksMinimumTakesPart = true;
    }

    const auto fromManifest = manifest.minimumVersion();
    const auto fromMarks = marksMinimumTakesPart ? marks.minimumVersion : std::nullopt;
    // The higher minimum wins: marks of 2.0.0 and a manifest of 1.5.0 give 2.0.0. A newer manifest
    // without a kill leaves the marks out, so it can lower the minimum or drop it.
    if (fromManifest && fromMarks)
        effective.minimumVersion
            = VersionCompare::order(*fromMarks, *fromManifest) == VersionCompare::Order::descending
            ? fromMarks
            : fromManifest;
    else
        effective.minimumVersion = fromManifest ? fromManifest : fromMarks;
    return effective;
}

ControlManifestController::HighWater ControlManifestController::highWater() const
{
    HighWater marks;
    // Written as a whole number of milliseconds; a value edited into something else is truncated,
    // and one that is not a finite number inside the 64-bit range counts as no marks.
    if (const auto ms = m_defaults.doubleValue(QString::fromLatin1(kHighWaterIssuedAtKey))) {
        // The bounds are strict because the qint64 maximum rounds up to 2^63 as a double, a value
        // the cast below could not hold.
        if (std::isfinite(*ms) && *ms > double(std::numeric_limits<qint64>::min())
            && *ms < double(std::numeric_limits<qint64>::max()))
            marks.issuedAtMs = qint64(*ms);
    }
    if (const auto scope = m_defaults.stringValue(QString::fromLatin1(kHighWaterKillScopeKey)))
        marks.scope = killScopeFromString(*scope).value_or(KillScope::none);
    if (const auto min = m_defaults.stringValue(QString::fromLatin1(kHighWaterMinVersionKey));
        min && !min->isEmpty())
        marks.minimumVersion = *min;
    return marks;
}

// Moves forward only: an undated, equal or older manifest changes nothing. A stored time of 0
// stands for no marks, so any dated manifest replaces it.
void ControlManifestController::ratchetHighWater(const ControlManifest &manifest)
{
    const auto ms = manifest.issuedAtMs();
    if (!ms)
        return;
    const HighWater marks = highWater();
    if (marks.issuedAtMs != 0 && marks.issuedAtMs >= *ms)
        return;
    m_defaults.setValue(QString::fromLatin1(kHighWaterIssuedAtKey), double(*ms));
    // Records what this manifest says, not the effective scope that reconcile works out.
    m_defaults.setValue(QString::fromLatin1(kHighWaterKillScopeKey), toString(manifest.killScope()));
    // The three keys describe one manifest, so a minimum left by an earlier one is removed when
    // this one has none.
    if (const auto min = manifest.minimumVersion())
        m_defaults.setValue(QString::fromLatin1(kHighWaterMinVersionKey), *min);
    else
        m_defaults.remove(QString::fromLatin1(kHighWaterMinVersionKey));
}

// Runs on every application, also with nothing blocked and no reason, which is how a lifted kill
// reaches the gate.
void ControlManifestController::enforceSendGate(const std::optional<QString> &killReason)
{
    QSet<Platform> blocked;
    for (Platform platform : kAllPlatforms)
        if (ControlManifest::blocks(m_killScope, platform))
            blocked.insert(platform);
    // A required update sets this flag even when the scope is none and the platform set is empty.
    // Its sentence also goes before a kill's reason.
    const bool all = m_updateRequired || m_killScope == KillScope::all || m_killScope == KillScope::send;
    std::optional<QString> reason;
    if (m_updateRequired)
        reason = QString::fromUtf8(kUpdateRequiredReason);
    else if (m_killScope != KillScope::none)
        // An empty reason would refuse a send with no sentence at all: it counts as none.
        reason = killReason && !killReason->isEmpty() ? *killReason : QString::fromUtf8(kKillDefaultReason);
    m_gate.update(all, blocked, reason);
}

void ControlManifestController::enforceDaemons()
{
    // blocks() answers true for send on both platforms, so without this return a send kill would
    // stop the services as well.
    if (m_killScope == KillScope::send)
        return;
    const auto stopLater = [this](const ServiceStop &stop) {
        // The task holds its own copy of the stop function, so it does not depend on the member
        // that was passed in. Services are only stopped here; nothing starts them again when a
        // kill ends.
        if (stop)
            m_scheduler.schedule(0, this, [stop] { stop(); });
    };
    if (ControlManifest::blocks(m_killScope, Platform::IMessage))
        stopLater(m_imessageStop);
    if (ControlManifest::blocks(m_killScope, Platform::WhatsApp))
        stopLater(m_whatsappStop);
}

void ControlManifestController::persistCache(const QByteArray &rawData, const QString &signatureBase64)
{
    // AtomicFile creates missing folders and leaves both files at mode 0600.
    if (!AtomicFile::writeAtomically(cachePath(), rawData))
        return;
    (void)AtomicFile::writeAtomically(cacheSignaturePath(), signatureBase64.trimmed().toUtf8());
}

// The same rule as in enforceDaemons. The two must change together, or a service could be stopped
// without being reported as held down.
bool ControlManifestController::daemonSuppressed(Platform platform) const
{
    return m_killScope != KillScope::send && ControlManifest::blocks(m_killScope, platform);
}

void ControlManifestController::dismissBanner()
{
    // Kept in memory only, so a restart shows the banner again.
    m_dismissedBannerIssuedAt = m_manifest ? std::optional(m_manifest->issued_at) : std::nullopt;
    m_activeBanner.reset();
    emit stateChanged();
}

QString ControlManifestController::bannerLevel() const
{
    return m_activeBanner ? toString(m_activeBanner->level) : QString();
}

QString ControlManifestController::bannerText() const
{
    return m_activeBanner ? m_activeBanner->text : QString();
}

QString ControlManifestController::bannerLinkUrl() const
{
    if (!m_activeBanner || !m_activeBanner->url)
        return {};
    // Strict parsing rejects malformed text instead of repairing it. Plain http or an address
    // without a host also gives an empty result.
    const QUrl url(*m_activeBanner->url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

bool ControlManifestController::bannerDismissible() const
{
    return m_activeBanner && m_activeBanner->level != ControlManifest::BannerLevel::critical;
}

// Prefers the kill reason of the manifest in force, whereas the send gate uses a fixed sentence
// for a required update.
QString ControlManifestController::updateReasonText() const
{
    if (m_manifest && m_manifest->kill && m_manifest->kill->reason && !m_manifest->kill->reason->isEmpty())
        return *m_manifest->kill->reason;
    return QString::fromUtf8(kUpdateScreenDefaultReason);
}

bool ControlManifestController::openBannerLink()
{
    // Goes through bannerLinkUrl, so the link opened has passed the same tests as the link shown.
    const QString link = bannerLinkUrl();
    if (link.isEmpty() || !m_urlOpener)
        return false;
    return m_urlOpener->open(QUrl(link, QUrl::StrictMode)) == UrlOpenResult::Opened;
}

void ControlManifestController::checkForUpdate()
{
    // The guarded pointer becomes null when the updater is destroyed, and the button then does
    // nothing.
    if (m_updater)
        m_updater->checkForUpdates();
}

void ControlManifestController::log(const QString &name, const QVariantMap &metadata)
{
    if (m_log)
        m_log(name, metadata);
}

} // namespace zarvo
