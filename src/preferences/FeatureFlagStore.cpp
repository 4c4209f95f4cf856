/*
 * Holds two flag maps, remote values and local overrides, loads both from one JSON file at
 * construction and answers flag queries from them in memory. A refresh passes its gates, builds a
 * request, hands it to the transport and ends in applyReply(), which replaces the remote map,
 * signals and writes the file. Override changes take a shorter path through setOverride() to the
 * same write. A failed or skipped fetch leaves the remote map as it was, so cached values stay in
 * force.
 */
#include "preferences/FeatureFlagStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "core/IsoDate.h"
#include "core/JsonReader.h"
#include "core/RelativeDatePhrase.h"
#include "core/SystemClock.h"
#include "preferences/AnalyticsInstallationId.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace zarvo {

namespace {

// persist() writes this number and decodeFile() demands it, so raising it alone makes load() move
// every existing file aside and start with empty maps.
constexpr int kSchemaVersion = 1;
constexpr int kRequestTimeoutMs = 10 * 1000;
// Applied twice: networkTransport() stops a download that passes it, and parseDecideResponse()
// uses it as the parser's cap, which also covers bodies from other transports.
constexpr qint64 kMaxResponseBytes = 4 * 1024 * 1024;

JsonCaps fileCaps()
{
    JsonCaps caps;
    caps.maxBytes = 1024 * 1024;
    caps.maxDepth = 8;
    caps.requireObject = true;
    return caps;
}

// A JSON object of booleans; nothing when it is not an object or holds anything else.
std::optional<FeatureFlagValues> boolMap(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    FeatureFlagValues out;
    for (const auto &[key, value] : json.items()) {
        // One value of another type rejects the whole map, and with it the file.
        // parseDecideResponse() is more lenient and skips only the odd entry.
        if (!value.is_boolean())
            return std::nullopt;
        out.insert(QString::fromStdString(key), value.get<bool>());
    }
    return out;
}

nlohmann::json toJson(const FeatureFlagValues &values)
{
    // Starts as an object so that an empty map is written as {}; a default json value would be
    // null, which boolMap() refuses on the next load.
    nlohmann::json out = nlohmann::json::object();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out[it.key().toStdString()] = it.value();
    return out;
}

QVariantMap toVariantMap(const FeatureFlagValues &values)
{
    QVariantMap out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Staging area for decoding: load() copies it into the store only once the whole file has been
// accepted, so a half-valid file changes no member.
struct FileState {
    FeatureFlagValues remote;
    FeatureFlagValues overrides;
    std::optional<QDateTime> fetchedAt;
};

// The flags file, decoded strictly: every required key with its type, version 1 only.
std::optional<FileState> decodeFile(const nlohmann::json &json)
{
    const auto version = json.find("schema_version");
    const auto remote = json.find("remote");
    const auto overrides = json.find("overrides");
    // The order matters: the end() test comes before the iterator is read, and the type test
    // before get(). A version written as 1.0 or "1" is refused, since only an integer passes.
    if (version == json.end() || !version->is_number_integer() || version->get<long long>() != kSchemaVersion
        || remote == json.end() || overrides == json.end())
        return std::nullopt;
    FileState state;
    auto remoteValues = boolMap(*remote);
    auto overrideValues = boolMap(*overrides);
    if (!remoteValues || !overrideValues)
        return std::nullopt;
    state.remote = std::move(*remoteValues);
    state.overrides = std::move(*overrideValues);
    // The fetch time is optional: a missing or null entry is fine, while a number or other
    // non-string makes the file undecodable.
    if (const auto fetched = json.find("fetched_at"); fetched != json.end() && !fetched->is_null()) {
        if (!fetched->is_string())
            return std::nullopt;
        // Written to the second, so a text with a fraction is not one of ours and names no
        // fetch ("." appears in the accepted form only before a fraction).
        const std::string &text = fetched->get_ref<const std::string &>();
        if (text.find('.') == std::string::npos)
            state.fetchedAt = IsoDate::parse(std::string_view(text));
    }
    return state;
}

} // namespace

FeatureFlagStore::FeatureFlagStore(Options options, QObject *parent)
    : QObject(parent)
    , m_filePath(options.filePath.isEmpty() ? defaultFilePath() : std::move(options.filePath))
    , m_config(std::move(options.config))
    , m_analyticsEnabled(std::move(options.analyticsEnabled))
    , m_transport(std::move(options.transport))
    , m_clock(options.clock)
{
    // The clock has to be in place before load(), which asks now() when it moves a file aside. A
    // clock passed in is not owned and must outlive the store; the fallback is owned by
    // m_ownClock.
    if (!m_clock) {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    if (!m_transport) {
        m_network = new QNetworkAccessManager(this);
        m_transport = networkTransport(m_network);
    }
    load();
}

// Defined here because the header only forward-declares Clock, and unique_ptr needs the complete
// type to delete it.
FeatureFlagStore::~FeatureFlagStore() = default;

QString FeatureFlagStore::defaultFilePath()
{
    return AppStoragePaths::orrinDataFolder() + QStringLiteral("/feature-flags.json");
}

FeatureFlagStore::Transport FeatureFlagStore::networkTransport(QNetworkAccessManager *manager)
{
    // The returned function may outlive the manager, so it holds a guarded pointer that turns null
    // when the manager is destroyed.
    QPointer<QNetworkAccessManager> guarded(manager);
    return [guarded](const FeatureFlagRequest &request, QObject *context,
               std::function<void(FeatureFlagTransportReply)> done) {
        if (!guarded) {
            // Reported through the event loop, so done runs after this call has returned, as it
            // does for a real reply, and is dropped if context is destroyed first.
            QTimer::singleShot(0, context, [done] {
                done({ std::nullopt, QStringLiteral("No network access.") });
            });
            return;
        }
        QNetworkReply *reply = guarded->post(request.request, request.body);
        // Aborting makes the reply finish with an error, so an oversized body reaches done as an
        // ordinary failure through the finished handler below.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxResponseBytes)
                reply->abort();
        });
        // Bound to the reply itself, so it is freed even when context is already gone. Deletion
        // waits for the event loop, which keeps the reply valid in the handler connected next.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        QObject::connect(reply, &QNetworkReply::finished, context, [reply, done] {
            if (reply->error() != QNetworkReply::NoError) {
                done({ std::nullopt, reply->errorString() });
                return;
            }
            // A reply without a status attribute gives 0 here and so counts as a failure.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status < 200 || status > 299) {
                done({ std::nullopt, QStringLiteral("Bad server response (HTTP %1).").arg(status) });
                return;
            }
            done({ reply->readAll(), {} });
        });
    };
}

std::optional<FeatureFlagRequest> FeatureFlagStore::decideRequest(
    const AnalyticsClientConfig &config, const QString &distinctId)
{
    QUrl url = config.host;
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    // The configured path is kept as a prefix: an empty path gives /decide/, and /flags or /flags/
    // gives /flags/decide/. Any query or fragment of the host setting is replaced or cleared.
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("decide/"));
    url.setQuery(QStringLiteral("v=3"));
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;

    FeatureFlagRequest out;
    out.request.setUrl(url);
    out.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // This limits the time without progress, not the total: the transfer is aborted when no bytes
    // move for 10 seconds.
    out.request.setTransferTimeout(kRequestTimeoutMs);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["api_key"] = config.projectToken.toStdString();
    body["distinct_id"] = distinctId.toStdString();
    // Indent -1 gives compact output, and the replace handler substitutes invalid UTF-8 where the
    // default handler would throw.
    const std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    out.body = QByteArray(text.data(), qsizetype(text.size()));
    return out;
}

std::optional<FeatureFlagValues> FeatureFlagStore::parseDecideResponse(const QByteArray &body)
{
    JsonCaps caps;
    caps.maxBytes = kMaxResponseBytes;
    caps.maxDepth = 64;
    caps.requireObject = true;
    const auto parsed = JsonReader::parse(body, caps);
    if (!parsed)
        return std::nullopt;
    const auto flags = parsed.value->find("featureFlags");
    if (flags == parsed.value->end() || !flags->is_object())
        return std::nullopt;
    FeatureFlagValues out;
    for (const auto &[key, value] : flags->items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_string())
            out.insert(name, !value.get_ref<const std::string &>().empty());
        else if (value.is_boolean())
            out.insert(name, value.get<bool>());
        else if (value.is_number() && (value == 0 || value == 1))
            out.insert(name, value == 1);
    }
    return out;
}

QDateTime FeatureFlagStore::now() const
{
    return m_clock->now();
}

void FeatureFlagStore::load()
{
    const auto read = JsonReader::readJsonFile(m_filePath, fileCaps());
    std::optional<FileState> state;
    if (read)
        state = decodeFile(*read.value);
    else if (!read.error->isContentError())
        return; // missing, not a regular file, or unreadable: nothing to take, nothing to keep aside

    // Reached for content errors as well as for a refused decode. Moving the file away matters
    // because the next persist() writes to the same path and would replace it.
    if (!state) {
        // Undecodable, or of another version: keep it for the user and start afresh.
        if (const auto saved = CorruptFile::moveAside(m_filePath, now())) {
            m_lastError = QStringLiteral("The feature flags file could not be read; it was saved as %1.")
                              .arg(QFileInfo(*saved).fileName());
        }
        return;
    }
    m_remote = std::move(state->remote);
    m_overrides = std::move(state->overrides);
    m_lastFetchedAt = state->fetchedAt;
}

// Writes the whole state each time, so an override change also rewrites the remote values,
// including keys this build does not know.
void FeatureFlagStore::persist() const
{
    nlohmann::json doc = nlohmann::json::object();
    doc["schema_version"] = kSchemaVersion;
    doc["remote"] = toJson(m_remote);
    doc["overrides"] = toJson(m_overrides);
    if (m_lastFetchedAt)
        doc["fetched_at"] = IsoDate::format(*m_lastFetchedAt, IsoDate::Precision::Seconds).toStdString();
    // A failed write keeps the values in memory; the next change or fetch writes again.
    (void)AtomicFile::writeJsonAtomically(m_filePath, doc, JsonLayout::Pretty);
}

void FeatureFlagStore::setFetchState(FetchState state)
{
    // Equality covers the date and failure text too: a second failure with the same text emits
    // nothing, while one with a new text does.
    if (m_fetchState == state)
        return;
    m_fetchState = std::move(state);
    emit fetchStateChanged();
}

void FeatureFlagStore::refresh()
{
    using K = FetchState::Kind;
    // The skipped and bad-URL exits emit refreshFinished() before refresh() returns, so a caller
    // waiting for it must connect first.
    if (!m_analyticsEnabled || !m_analyticsEnabled()) {
        setFetchState(FetchState::of(K::skippedAnalyticsOff));
        emit refreshFinished();
        return;
    }
    if (m_config.projectToken.trimmed().isEmpty()) {
        setFetchState(FetchState::of(K::skippedNoToken));
        emit refreshFinished();
        return;
    }
    const QString idFolder = QFileInfo(m_filePath).absolutePath();
    const auto request = decideRequest(m_config, AnalyticsInstallationId::installationID(idFolder));
    if (!request) {
        setFetchState(FetchState::failedWith(QStringLiteral("bad decide URL")));
        emit refreshFinished();
        return;
    }
    // Set before the transport runs; otherwise a transport that calls done immediately would have
    // its outcome overwritten by the fetching state.
    setFetchState(FetchState::of(K::fetching));
    m_transport(*request, this, [self = QPointer<FeatureFlagStore>(this)](FeatureFlagTransportReply reply) {
        if (self)
            self->applyReply(reply);
    });
}

void FeatureFlagStore::applyReply(const FeatureFlagTransportReply &reply)
{
    if (!reply.body) {
        setFetchState(FetchState::failedWith(reply.error));
        emit refreshFinished();
        return;
    }
    auto values = parseDecideResponse(*reply.body);
    if (!values) {
        setFetchState(FetchState::failedWith(QStringLiteral("unexpected response shape")));
        emit refreshFinished();
        return;
    }
    const QDateTime when = now();
    // Compared before the move below empties the parsed map. The new map replaces the old one
    // entirely, so a flag absent from the response loses its remote value.
    const bool changed = m_remote != *values;
    m_remote = std::move(*values);
    m_lastFetchedAt = when;
    setFetchState(FetchState::fetchedAt(when));
    if (changed)
        emit remoteValuesChanged();
    // Written before refreshFinished(), so the write has been attempted by the time listeners hear
    // that the refresh is over.
    persist();
    emit refreshFinished();
}

void FeatureFlagStore::refreshOnLaunch()
{
    if (m_launchRefreshStarted)
        return;
    // Set when the refresh is queued, not when it ends, so a second call before the event loop
    // runs cannot queue another. Direct calls to refresh() are not limited by it.
    m_launchRefreshStarted = true;
    QTimer::singleShot(0, this, &FeatureFlagStore::refresh);
}

std::optional<bool> FeatureFlagStore::overrideFor(LMRFeatureFlag flag) const
{
    const auto it = m_overrides.constFind(toString(flag));
    // An empty result means no override, which callers must keep apart from an override of false.
    return it == m_overrides.cend() ? std::nullopt : std::optional<bool>(*it);
}

void FeatureFlagStore::setOverride(LMRFeatureFlag flag, std::optional<bool> value)
{
    const QString key = toString(flag);
    const auto before = m_overrides;
    if (value)
        m_overrides.insert(key, *value);
    else
        m_overrides.remove(key);
    // The signal needs a real change, but the write below happens regardless, so setting the same
    // value again also retries a write that failed earlier.
    if (m_overrides != before)
        emit overridesChanged();
    persist();
}

bool FeatureFlagStore::isOn(LMRFeatureFlag flag) const
{
    return FeatureFlagResolution::resolved(flag, m_overrides, m_remote);
}

FeatureFlagSource FeatureFlagStore::source(LMRFeatureFlag flag) const
{
    return FeatureFlagResolution::source(flag, m_overrides, m_remote);
}

QString FeatureFlagStore::lastFetchDescription() const
{
    using K = FetchState::Kind;
    switch (m_fetchState.kind) {
    case K::fetching:
        return QStringLiteral("Fetching\u2026");
    case K::skippedAnalyticsOff:
        return QStringLiteral("Skipped \u2014 product analytics are off");
    case K::skippedNoToken:
        return QStringLiteral("Skipped \u2014 no analytics token in this build");
    case K::failed:
        return QStringLiteral("Failed: ") + m_fetchState.failure;
    case K::idle:
        // Idle means no refresh has run since construction, so the time can only come from the
        // file. The fetched case uses the date in the fetch state instead.
        if (!m_lastFetchedAt)
            return QStringLiteral("Never fetched");
        return QStringLiteral("Cached from ") + RelativeDatePhrase::shortPhrase(*m_lastFetchedAt, now());
    case K::fetched:
        return QStringLiteral("Fetched ") + RelativeDatePhrase::shortPhrase(m_fetchState.date, now());
    }
    return {};
}

bool FeatureFlagStore::isEnabled(const QString &key) const
{
    // An unknown key reads as off here, gives an empty name in sourceName() and is ignored by
    // setOverrideValue().
    const auto flag = featureFlagFromString(key);
    return flag && isOn(*flag);
}

QString FeatureFlagStore::sourceName(const QString &key) const
{
    const auto flag = featureFlagFromString(key);
    return flag ? toString(source(*flag)) : QString();
}

void FeatureFlagStore::setOverrideValue(const QString &key, const QVariant &value)
{
    const auto flag = featureFlagFromString(key);
    if (!flag)
        return;
    // Tests the stored type without converting, so the number 1 or the text "true" removes the
    // override.
    setOverride(
        *flag, value.typeId() == QMetaType::Bool ? std::optional<bool>(value.toBool()) : std::nullopt);
}

QVariantMap FeatureFlagStore::remoteValuesMap() const
{
    return toVariantMap(m_remote);
}

QVariantMap FeatureFlagStore::overridesMap() const
{
    return toVariantMap(m_overrides);
}

} // namespace zarvo
