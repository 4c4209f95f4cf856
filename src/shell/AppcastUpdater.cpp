/*
 * Checks a signed update feed and reports a newer version through signals; it downloads no
 * package. A check starts from a caller or a timer, fetches the feed, then its signature, verifies
 * the bytes, and only then parses them for the highest version. Each outcome passes through
 * finish(), which ends the check and records its time. The timer runs only once start() has been
 * called, the updater is configured and automatic checks are on.
 */
#include "shell/AppcastUpdater.h"

#include "platform/BuildInfo.h"
#include "core/IsoDate.h"
#include "platform/Defaults.h"
#include "shell/ControlManifestVerifier.h"
#include "shell/VersionCompare.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>

namespace zarvo {

namespace {

QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Trailing slashes go before the path is joined, so an origin path "/app/" yields
// "/app/appcast.xml" with no double slash. An empty or invalid origin gives an empty URL, which
// isConfigured() then rejects for its missing host.
QUrl below(const QUrl &origin, const QString &path)
{
    if (!origin.isValid() || origin.isEmpty())
        return {};
    QUrl url = origin;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

} // namespace

AppcastUpdater::Config AppcastUpdater::defaultConfig()
{
    return { QUrl(fromView(BuildInfo::siteOrigin())), fromView(BuildInfo::updatePublicKey()),
        fromView(BuildInfo::shortVersion()) };
}

// The key is trimmed so that one made only of whitespace counts as no key in isConfigured().
AppcastUpdater::AppcastUpdater(Scheduler &scheduler, Defaults &defaults, Config config, QObject *parent)
    : UpdateBackend(parent)
    , m_scheduler(scheduler)
    , m_defaults(defaults)
    , m_feedUrl(below(config.siteOrigin, QStringLiteral("/appcast.xml")))
    , m_signatureUrl(below(config.siteOrigin, QStringLiteral("/appcast.xml.sig")))
    , m_publicKeyBase64(config.publicKeyBase64.trimmed())
    , m_currentVersion(config.currentVersion.isEmpty() ? QStringLiteral("0.0.0") : config.currentVersion)
    , m_network(new QNetworkAccessManager(this))
{
}

AppcastUpdater::~AppcastUpdater()
{
    // The scheduled callbacks capture this object, so the pending one is cancelled here; the
    // scheduler must therefore outlive the updater.
    if (m_timer.isValid())
        m_scheduler.cancel(m_timer);
}

bool AppcastUpdater::isConfigured() const
{
    return m_feedUrl.isValid() && !m_feedUrl.host().isEmpty() && !m_publicKeyBase64.isEmpty();
}

void AppcastUpdater::start()
{
    if (m_started)
        return;
    // Set before the signal and the scheduling, because canCheckForUpdates() and
    // scheduleAutomaticChecks() both read it.
    m_started = true;
    emit canCheckForUpdatesChanged();
    scheduleAutomaticChecks();
}

bool AppcastUpdater::canCheckForUpdates() const
{
    return m_started && isConfigured() && !m_checking;
}

bool AppcastUpdater::automaticallyChecksForUpdates() const
{
    return m_defaults.boolValue(QString::fromLatin1(kAutomaticChecksKey)).value_or(false);
}

bool AppcastUpdater::hasAutomaticCheckChoice() const
{
    return m_defaults.boolValue(QString::fromLatin1(kAutomaticChecksKey)).has_value();
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    // An absent choice also reads as false, so comparing values alone would drop a first explicit
    // "off" and leave the choice unrecorded.
    if (hasAutomaticCheckChoice() && automaticallyChecksForUpdates() == on)
        return;
    m_defaults.setValue(QString::fromLatin1(kAutomaticChecksKey), on);
    scheduleAutomaticChecks();
    emit automaticallyChecksForUpdatesChanged();
}

void AppcastUpdater::scheduleAutomaticChecks()
{
    // Cancelling first keeps at most one timer pending, however often the setting changes.
    if (m_timer.isValid()) {
        m_scheduler.cancel(m_timer);
        m_timer = {};
    }
    if (!m_started || !isConfigured() || !automaticallyChecksForUpdates())
        return;
    // A first check a minute after start, then one a day.
    m_timer = m_scheduler.schedule(kFirstAutomaticCheckDelayMs, this, [this] {
        // The one-shot's id is replaced by the repeating timer's, so a later cancel stops the
        // daily checks.
        m_timer
            = m_scheduler.scheduleRepeating(kAutomaticCheckIntervalMs, this, [this] { checkForUpdates(); });
        checkForUpdates();
    });
}

void AppcastUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    // Blocks a second check while this one is in flight. Every branch of the callbacks below must
    // reach finish(), or no further check could run.
    m_checking = true;
    emit canCheckForUpdatesChanged();
    fetch(m_feedUrl, [this](FetchResult feed) {
        if (!feed.body) {
            finish(std::nullopt, feed.error);
            return;
        }
        // The feed bytes are captured by value, so the signature is verified over exactly the
        // bytes parsed afterwards.
        fetch(m_signatureUrl, [this, bytes = *feed.body](FetchResult signature) {
            if (!signature.body) {
                finish(std::nullopt, signature.error);
                return;
            }
            // Stateless makes a sequence cut off at the end an error instead of holding it for a
            // next call. Decoding happens on conversion to QString, so hasError() is asked only
            // after that.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString signatureText = decoder.decode(*signature.body);
            if (decoder.hasError()
                || !ControlManifestVerifier::verify(bytes, signatureText, m_publicKeyBase64)) {
                finish(std::nullopt, QStringLiteral("update feed signature invalid — ignored"));
                return;
            }
            const auto newest = newestVersion(bytes);
            if (!newest) {
                finish(std::nullopt, QStringLiteral("update feed names no version"));
                return;
            }
            // Running 1.2.0 against a feed's 1.3.0 is ascending and reports 1.3.0; an equal or
            // older feed version ends without an error.
            if (VersionCompare::order(m_currentVersion, *newest) == VersionCompare::Order::ascending)
                finish(*newest, {});
            else
                finish(std::nullopt, {});
        });
    });
}

std::optional<QDateTime> AppcastUpdater::lastUpdateCheckDate() const
{
    const std::optional<QString> stored = m_defaults.stringValue(QString::fromLatin1(kLastCheckKey));
    if (!stored)
        return std::nullopt;
    return IsoDate::parse(stored->toStdString());
}

void AppcastUpdater::finish(std::optional<QString> found, QString error)
{
    // State is settled before any signal, so a slot already sees the new error and may start
    // another check. The time is stored for failed checks too.
    m_checking = false;
    m_defaults.setValue(QString::fromLatin1(kLastCheckKey), IsoDate::format(QDateTime::currentDateTimeUtc()));
    m_lastError = std::move(error);
    emit canCheckForUpdatesChanged();
    if (found)
        emit didFindUpdate(*found);
    else
        emit didNotFindUpdate();
}

void AppcastUpdater::fetch(const QUrl &url, std::function<void(FetchResult)> done)
{
    CappedFetch::get(*m_network, url, kMaxFeedBytes, kRequestTimeoutMs, this, std::move(done));
}

std::optional<QString> AppcastUpdater::newestVersion(const QByteArray &feed)
{
    QXmlStreamReader xml(feed);
    std::optional<QString> newest;
    int itemDepth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isDTD() || xml.isEntityReference())
            return std::nullopt; // no document type declarations or entities in a feed
        if (xml.isStartElement()) {
            // Depth tracking skips a version element outside the items. Items listing 1.1, 1.3 and
            // 1.2 give 1.3, whatever their order.
            if (xml.name() == QLatin1String("item")) {
                ++itemDepth;
            } else if (itemDepth > 0 && xml.name() == QLatin1String("version")) {
                // Reads through the closing tag; a nested element raises an error and rejects the
                // whole feed.
                const QString version
                    = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
                if (xml.hasError())
                    return std::nullopt;
                if (!version.isEmpty()
                    && (!newest
                        || VersionCompare::order(version, *newest) == VersionCompare::Order::descending))
                    newest = version;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("item")) {
            --itemDepth;
        }
    }
    // A truncated feed also ends the loop, so a version found before the break is discarded.
    if (xml.hasError())
        return std::nullopt;
    return newest;
}

} // namespace zarvo
