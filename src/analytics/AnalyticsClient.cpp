/*
 * Hands usage events to an upload queue and keeps a bounded in-memory record of those that pass
 * the local consent and vocabulary checks. One mutex guards the shared state, while the sink and
 * the queue's destruction run outside it. No queue exists until configure() makes one, and
 * stopUploads() takes it away. Separately, staging a draft leaves its length and hash on disk, and
 * consumeEditMagnitude() later compares them with the current text to judge how much was edited.
 * The remaining functions map times, counts and messages to coarse buckets without using any
 * state.
 */
#include "analytics/AnalyticsClient.h"

#include "analytics/AnalyticsUploader.h"
#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/Crypto.h"
#include "core/RegularFile.h"
#include "core/SystemClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <cstdlib>

namespace zarvo {

namespace {

// A fingerprint file holds a decimal length, a line feed and 64 hexadecimal digits.
constexpr qint64 kFingerprintFileCap = 4096;

// An optional sign and at least one ASCII digit, nothing else (no blanks).
bool isDecimalInteger(const QString &text)
{
    // A sign alone fails the length test, as does an empty text. "+12" passes and "12 " does not.
    const qsizetype start = (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (text.size() <= start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

// Leaves the root unset, so the application's data folder is looked up at each use instead of
// being fixed here.
AnalyticsClient::AnalyticsClient()
    : m_clock(std::make_shared<SystemClock>())
{
}

// A null clock is replaced by the system clock, so m_clock can be used without a test.
AnalyticsClient::AnalyticsClient(QString rootDirectory, std::shared_ptr<const Clock> clock)
    : m_rootDirectory(std::move(rootDirectory))
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

// Defined here because destroying the owned queue needs the complete AnalyticsUploader type.
AnalyticsClient::~AnalyticsClient() = default;

AnalyticsClient &AnalyticsClient::shared()
{
    static AnalyticsClient client;
    return client;
}

QString AnalyticsClient::rootDirectory() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_rootDirectory.value_or(AppStoragePaths::orrinDataFolder());
}

void AnalyticsClient::setUserEnabled(bool enabled)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_userEnabled = enabled;
    // Passed on under the same lock, so that two threads changing the setting at once leave the
    // client and the queue with the same final value.
    if (m_uploader)
        m_uploader->setUserEnabled(enabled);
}

void AnalyticsClient::configure(const AnalyticsClientConfig &config, bool userEnabled)
{
    configure(config, userEnabled, UploadOptions {});
}

void AnalyticsClient::configure(const AnalyticsClientConfig &config, bool userEnabled, UploadOptions options)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_userEnabled = userEnabled;
    // The options count only when the queue is created. A later call passes on the new
    // configuration and consent but ignores its transport, environment and watchdog, until
    // stopUploads() has removed the queue.
    if (!m_uploader) {
        AnalyticsUploader::Options upload;
        // Resolved in place because rootDirectory() takes m_lock, which is already held here and
        // cannot be locked twice by one thread.
        upload.rootDirectory = m_rootDirectory.value_or(AppStoragePaths::orrinDataFolder());
        upload.transport = std::move(options.transport);
        upload.clock = m_clock;
        upload.environment = std::move(options.environment);
        upload.watchdogMs = options.watchdogMs;
        m_uploader = std::make_unique<AnalyticsUploader>(std::move(upload));
    }
    m_uploader->configure(config, userEnabled);
}

// The client keeps ownership. The pointer is null before configure() and after stopUploads(), and
// stopUploads() destroys the object it points to.
AnalyticsUploader *AnalyticsClient::uploader() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_uploader.get();
}

void AnalyticsClient::syncUploads()
{
    if (AnalyticsUploader *queue = uploader())
        queue->sync();
}

void AnalyticsClient::stopUploads()
{
    std::unique_ptr<AnalyticsUploader> stopped;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Moving the pointer out first means that other threads already find no queue while the
        // old one shuts down.
        stopped = std::move(m_uploader);
    }
    // Outside the lock: the queue's last jobs may still read the client.
    stopped.reset();
}

// A negative reading records nothing, and without a queue a positive one is dropped rather than
// kept for later.
void AnalyticsClient::observeFDAGranted(bool granted)
{
    AnalyticsUploader *queue = uploader();
    if (!granted || !queue)
        return;
    queue->captureOnce(QStringLiteral("analytics-fda-granted"), AnalyticsEvent::fdaGranted, {});
}

void AnalyticsClient::observeMCPVerified(AnalyticsTransportName transport)
{
    AnalyticsUploader *queue = uploader();
    if (!queue)
        return;
    // The transport is part of the key, so each transport has a first verification of its own.
    queue->captureOnce(QStringLiteral("analytics-mcp-verified-") + toString(transport), AnalyticsEvent::mcpVerified,
        { { QStringLiteral("transport"), AnalyticsValue::string(toString(transport)) } });
}

bool AnalyticsClient::isAhaFeature(AnalyticsFeature feature)
{
    return feature == AnalyticsFeature::dontGhost || feature == AnalyticsFeature::eq
        || feature == AnalyticsFeature::chatterfold || feature == AnalyticsFeature::birthdayTexts;
}

// The view is captured for any feature. Only those accepted by isAhaFeature() go on to the queue's
// first-aha capture, which needs a configured queue.
void AnalyticsClient::trackFeatureViewed(AnalyticsFeature feature)
{
    safeCapture(AnalyticsEvent::featureViewed,
        { { AnalyticsProperty::feature, AnalyticsValue::string(toString(feature)) } });
    if (!isAhaFeature(feature))
        return;
    if (AnalyticsUploader *queue = uploader())
        queue->captureFirstAha(toString(feature));
}

bool AnalyticsClient::userEnabled() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_userEnabled;
}

// safeCapture() calls a copy of the sink, so a capture already under way may still reach the old
// one after this returns.
void AnalyticsClient::setSink(Sink sink)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_sink = std::move(sink);
}

// The caller must hold m_lock. The user's setting, the environment variable and the marker file
// can each forbid a capture, and they are read afresh every time, so a change takes effect without
// a restart.
bool AnalyticsClient::captureAllowedLocked() const
{
    if (!m_userEnabled)
        return false;
    if (qgetenv(kKillSwitchVariable) == "1")
        return false;
    const QString root = m_rootDirectory.value_or(AppStoragePaths::orrinDataFolder());
    // Anything by that name counts, a folder or a dangling link included.
    const QFileInfo killSwitch(QDir(root).filePath(QLatin1String(kKillSwitchName)));
    // exists() follows links and is false for one whose target is gone, hence the separate link
    // test.
    return !(killSwitch.exists() || killSwitch.isSymLink());
}

void AnalyticsClient::safeCapture(AnalyticsEvent event, const Properties &properties)
{
    AnalyticsVocabulary::Properties raw;
    for (const auto &[property, value] : properties)
        raw.emplace(toString(property), value);

    Capture capture;
    Sink sink;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // The upload queue applies the whole consent rule (token included) on its own thread.
        if (m_uploader)
            m_uploader->capture(event, raw);
        // This gate covers only the local record and the sink. The queue has already been given
        // the raw event above and makes its own decision.
        if (!captureAllowedLocked())
            return;
        // An event that fails the vocabulary check is neither recorded nor shown to the sink. One
        // that passes is recorded with the checked properties, not the raw ones.
        AnalyticsVocabulary::SanitizeResult checked = AnalyticsVocabulary::sanitize(event, raw);
        if (!checked.ok())
            return;
        capture.event = event;
        capture.properties = std::move(checked.properties);
        capture.timestamp = m_clock->now().toUTC();
        m_captures.append(capture);
        // The oldest captures go first, so the record keeps the latest kRecordLimit entries.
        while (m_captures.size() > kRecordLimit)
            m_captures.removeFirst();
        // Copied so that it can be called after the lock is released; a sink that calls back into
        // this client would otherwise deadlock.
        sink = m_sink;
    }
    if (!sink)
        return;
    // Whatever the sink does, the capturing caller (often the send road) never sees it fail.
    try {
        sink(capture);
    } catch (...) {
    }
}

QList<AnalyticsClient::Capture> AnalyticsClient::captures() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_captures;
}

void AnalyticsClient::clearCaptures()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_captures.clear();
}

// The id becomes a file name, so only hexadecimal digits and hyphens are allowed, which rules out
// separators and dots. "3f2a-9B" passes, "../x" fails at its first character, and so does a UUID
// written in braces.
bool AnalyticsClient::isSafeFingerprintID(const QString &id)
{
    if (id.isEmpty() || id.size() > kMaxFingerprintIDLength)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed
            = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

// Does no checking of its own; callers must pass the id through isSafeFingerprintID() first.
QString AnalyticsClient::fingerprintPath(const QString &rootDirectory, const QString &id)
{
    return QDir(rootDirectory).filePath(QLatin1String(kFingerprintFolder) + QLatin1Char('/') + id);
}

AnalyticsClient::BodyFingerprint AnalyticsClient::bodyFingerprint(const QString &body)
{
    BodyFingerprint fingerprint;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, body);
    // Counts characters as a reader sees them: a letter followed by a combining accent is one.
    // toNextBoundary() returns -1 at the end, which stops the loop.
    while (graphemes.toNextBoundary() > 0)
        ++fingerprint.length;
    fingerprint.hash = Crypto::sha256Hex(body.toUtf8());
    return fingerprint;
}

// Staging the same id again replaces its earlier fingerprint, so a later comparison is with the
// latest staged text. An id of the wrong form is ignored.
void AnalyticsClient::rememberStagedDraft(const QString &id, const QString &body) const
{
    if (!isSafeFingerprintID(id))
        return;
    const BodyFingerprint fingerprint = bodyFingerprint(body);
    const QByteArray text = QByteArray::number(fingerprint.length) + '\n' + fingerprint.hash.toLatin1();
    // A failed write leaves no fingerprint (or the previous one): the send then reports no edit
    // magnitude, which is all that is lost.
    (void)AtomicFile::writeAtomically(fingerprintPath(rootDirectory(), id), text);
}

void AnalyticsClient::forgetStagedDraft(const QString &id) const
{
    if (!isSafeFingerprintID(id))
        return;
    QFile::remove(fingerprintPath(rootDirectory(), id));
}

std::optional<AnalyticsEditMagnitude> AnalyticsClient::consumeEditMagnitude(
    const QString &id, const QString &currentBody)
{
    // Looks in the default data folder. A draft remembered by a client with its own root needs the
    // overload that takes the folder.
    return consumeEditMagnitude(id, currentBody, AppStoragePaths::orrinDataFolder());
}

std::optional<AnalyticsEditMagnitude> AnalyticsClient::consumeEditMagnitude(
    const QString &id, const QString &currentBody, const QString &rootDirectory)
{
    if (!isSafeFingerprintID(id))
        return std::nullopt;
    const QString path = fingerprintPath(rootDirectory, id);
    const RegularFile::ReadResult read = RegularFile::read(path, kFingerprintFileCap);
    if (!read) {
        // A missing file is the ordinary case of a draft without a fingerprint and needs no
        // removal.
        if (read.error && read.error->kind != RegularFile::ErrorKind::NotFound)
            QFile::remove(path); // a link, folder or oversized file in its place is no fingerprint
        return std::nullopt;
    }
    // Removed before parsing, so even a malformed file is used up and a second call for the same
    // id gives no value.
    QFile::remove(path); // consumed, whatever it holds
    const QStringList parts = QString::fromUtf8(*read.bytes).split(QLatin1Char('\n'));
    const QString lengthText = parts.value(0);
    // toLongLong() would accept surrounding blanks, so the strict form is tested first; the parsed
    // flag then catches digits too large for 64 bits.
    if (!isDecimalInteger(lengthText))
        return std::nullopt;
    bool parsed = false;
    const qint64 storedLength = lengthText.toLongLong(&parsed);
    if (!parsed)
        return std::nullopt;
    // A file without a second line gives an empty hash here, which matches no text, so the draft
    // counts as edited.
    const QString storedHash = parts.value(1);
    const BodyFingerprint current = bodyFingerprint(currentBody);
    return editMagnitude(storedLength, current.length, storedHash == current.hash);
}

AnalyticsEditMagnitude AnalyticsClient::editMagnitude(
    qint64 originalLength, qint64 currentLength, bool unchanged)
{
    if (unchanged)
        return AnalyticsEditMagnitude::none;
    const qint64 difference = std::llabs(originalLength - currentLength);
    // Short texts get a fixed allowance of 20 characters, longer ones a fifth of their length.
    // From 250 the limit is 50, so 300 is still light and 301 is heavy. An edit that keeps the
    // length is light, however much it changes.
    const qint64 limit = originalLength < 100 ? 20 : originalLength / 5;
    return difference > limit ? AnalyticsEditMagnitude::heavy : AnalyticsEditMagnitude::light;
}

// Words are looked for anywhere in the text, ignoring case, and the groups are tried in order:
// "Birthday assistant" gives lab, not assistant. A missing source is unknown.
AnalyticsDraftSource AnalyticsClient::draftSource(const std::optional<QString> &source)
{
    const QString lower = source.value_or(QString()).toLower();
    const auto has = [&](const char *word) { return lower.contains(QLatin1String(word)); };
    if (has("lumaro ui") || has("zarvo ui"))
        return AnalyticsDraftSource::ui;
    if (has("birthday") || has("ghost") || has("lab"))
        return AnalyticsDraftSource::lab;
    if (has("claude") || has("chatgpt") || has("assistant"))
        return AnalyticsDraftSource::assistant;
    return AnalyticsDraftSource::unknown;
}

// Each bucket includes its lower bound and excludes its upper one: exactly one hour is "1h_24h",
// and exactly seven days is "gt_7d". Invalid times also fall into "gt_7d".
QString AnalyticsClient::scheduledDelayBucket(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("gt_7d");
    const qint64 ms = from.msecsTo(to);
    if (ms < 0)
        return QStringLiteral("past");
    if (ms < 3600LL * 1000)
        return QStringLiteral("lt_1h");
    if (ms < 86400LL * 1000)
        return QStringLiteral("1h_24h");
    if (ms < 604800LL * 1000)
        return QStringLiteral("1d_7d");
    return QStringLiteral("gt_7d");
}

QString AnalyticsClient::timeToAhaBucket(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("unknown");
    const qint64 ms = from.msecsTo(to);
    // Shares the delay buckets but reports a negative span as "unknown", so "past" never comes out
    // of this function.
    return ms < 0 ? QStringLiteral("unknown") : scheduledDelayBucket(from, to);
}

// A bound belongs to the slower bucket: 999 ms is "lt_1s" and 1000 ms is "1s_5s".
QString AnalyticsClient::durationBucket(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("unknown");
    if (ms < 1000)
        return QStringLiteral("lt_1s");
    if (ms < 5000)
        return QStringLiteral("1s_5s");
    if (ms < 30000)
        return QStringLiteral("5s_30s");
    if (ms < 120000)
        return QStringLiteral("30s_2m");
    return QStringLiteral("gt_2m");
}

// Upper bounds are inclusive here, unlike in the time buckets: 5 is "1_5" and 6 is "6_20".
QString AnalyticsClient::resultCountBucket(qint64 count)
{
    if (count < 0)
        return QStringLiteral("unknown");
    if (count == 0)
        return QStringLiteral("0");
    if (count <= 5)
        return QStringLiteral("1_5");
    if (count <= 20)
        return QStringLiteral("6_20");
    if (count <= 50)
        return QStringLiteral("21_50");
    return QStringLiteral("51_plus");
}

AnalyticsErrorCategory AnalyticsClient::errorCategory(const QString &description)
{
    using C = AnalyticsErrorCategory;
    // The first fragment found decides, so the order is part of the result: "network timeout" is a
    // timeout, and "invalid url" is a network error because "url" comes before "invalid".
    // Fragments must be lower case, since the description is lowered before the search.
    static const std::pair<const char *, C> kTests[] = {
        { "full disk", C::fullDiskAccess },
        { "chatdb_open_failed", C::fullDiskAccess },
        { "api key", C::missingAPIKey },
        { "timed out", C::timeout },
        { "timeout", C::timeout },
        { "network", C::network },
        { "url", C::network },
        { "decode", C::invalidResponse },
        { "invalid", C::invalidResponse },
    };
    const QString lowered = description.toLower();
    for (const auto &[fragment, category] : kTests) {
        if (lowered.contains(QLatin1String(fragment)))
            return category;
    }
    return C::unknown;
}

} // namespace zarvo
