/*
 * Turns the bytes of a control manifest into typed values and back, and holds the rules for which
 * platforms a kill scope blocks and how two scopes join. decode reads the JSON under size and
 * depth limits and hands the root object to decodeObject, whose small readers throw at the first
 * value they cannot use; decode catches that and returns an error text instead. encode goes the
 * other way with the same keys. Both directions share the toString functions as their one list of
 * spellings.
 */
#include "shell/ControlManifest.h"

#include "core/IsoDate.h"
#include "core/JsonReader.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace zarvo {

namespace {

using Json = nlohmann::json;

// A document of a few hundred bytes; the cap only keeps a hostile one from costing much.
constexpr qint64 kMaxDocumentBytes = 64 * 1024;

// Thrown by the readers below and caught in decode, so it does not leave this unit. The message
// becomes part of the error text that decode returns.
struct DecodeFailure {
    QString message;
};

// The result points into the given object, so it must not outlive the parsed tree.
const Json *member(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Converts nothing: a number such as 5 throws instead of becoming "5". The key is used only in the
// message.
QString text(const Json &value, const char *key)
{
    if (!value.is_string())
        throw DecodeFailure { QStringLiteral("\"%1\" is not text").arg(QLatin1String(key)) };
    return QString::fromStdString(value.get<std::string>());
}

// Only presence and type are checked, so an empty string passes.
QString requiredText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        throw DecodeFailure { QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)) };
    return text(*value, key);
}

// Optional covers absence only: a "reason" holding 5 still throws and fails the whole document.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return text(*value, key);
}

const Json *optionalObject(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    if (value && !value->is_object())
        throw DecodeFailure { QStringLiteral("\"%1\" is not an object").arg(QLatin1String(key)) };
    return value;
}

// Stops at the first failure, so the order of the reads decides which problem is reported when a
// document has several.
ControlManifest decodeObject(const Json &root)
{
    ControlManifest manifest;
    const Json *schema = member(root, "schema");
    if (!schema)
        throw DecodeFailure { QStringLiteral("\"schema\" is missing") };
    if (!schema->is_number_integer())
        throw DecodeFailure { QStringLiteral("\"schema\" is not an integer") };
    // The JSON library keeps non-negative integers as unsigned 64-bit values. 9223372036854775808,
    // one above the qint64 maximum, would turn negative in the conversion below, so it is refused
    // first.
    if (schema->is_number_unsigned()
        && schema->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw DecodeFailure { QStringLiteral("\"schema\" is out of range") };
    manifest.schema = schema->get<qint64>();

    manifest.min_supported_version = optionalText(root, "min_supported_version");

    if (const Json *kill = optionalObject(root, "kill")) {
        const QString raw = requiredText(*kill, "scope");
        const auto scope = killScopeFromString(raw);
        if (!scope)
            throw DecodeFailure { QStringLiteral("unknown kill scope \"%1\"").arg(raw) };
        manifest.kill = ControlManifest::Kill { *scope, optionalText(*kill, "reason") };
    }

    if (const Json *banner = optionalObject(root, "banner")) {
        const QString raw = requiredText(*banner, "level");
        const auto level = bannerLevelFromString(raw);
        if (!level)
            throw DecodeFailure { QStringLiteral("unknown banner level \"%1\"").arg(raw) };
        // The url is taken as plain text here; ControlManifestController::bannerLinkUrl decides on
        // use whether it may be opened.
        manifest.banner
            = ControlManifest::Banner { *level, requiredText(*banner, "text"), optionalText(*banner, "url") };
    }

    manifest.issued_at = requiredText(root, "issued_at");
    return manifest;
}

} // namespace

std::optional<qint64> ControlManifest::issuedAtMs() const
{
    return IsoDate::parseMSecsSinceEpoch(issued_at);
}

// An empty minimum counts as no minimum for callers, but the field itself keeps the empty text and
// encode writes it back.
std::optional<QString> ControlManifest::minimumVersion() const
{
    if (!min_supported_version || min_supported_version->isEmpty())
        return std::nullopt;
    return min_supported_version;
}

// send and all give the same answer here. What sets them apart, whether the companion services
// stop too, is decided by the controller, which tests for send before it asks this.
bool ControlManifest::blocks(KillScope scope, Platform platform)
{
    switch (scope) {
    case KillScope::none:
        return false;
    case KillScope::all:
    case KillScope::send:
        return true;
    case KillScope::whatsapp:
        return platform == Platform::WhatsApp;
    case KillScope::imessage:
        return platform == Platform::IMessage;
    }
    // Reached only by a value outside the enumerators. Without a default case above, a compiler
    // can warn when a new scope is not handled.
    return false;
}

// The tests depend on their order: equal scopes and none are settled first, then all wins over
// send, and send over a single platform. So all with send gives all, and none with imessage gives
// imessage.
ControlManifest::KillScope ControlManifest::combined(KillScope a, KillScope b)
{
    if (a == b)
        return a;
    if (a == KillScope::none)
        return b;
    if (b == KillScope::none)
        return a;
    if (a == KillScope::all || b == KillScope::all)
        return KillScope::all;
    if (a == KillScope::send || b == KillScope::send)
        return KillScope::send;
    return KillScope::all; // one whatsapp, the other imessage
}

ControlManifest::DecodeResult ControlManifest::decode(QByteArrayView bytes)
{
    JsonCaps caps;
    caps.maxBytes = kMaxDocumentBytes;
    caps.maxDepth = 16;
    // decodeObject looks up keys straight away, so the root has to be an object by then.
    caps.requireObject = true;
    JsonReadResult parsed = JsonReader::parse(bytes, caps);
    if (!parsed)
        return { std::nullopt, parsed.error ? parsed.error->message : QStringLiteral("not JSON") };
    try {
        return { decodeObject(*parsed.value), {} };
    } catch (const DecodeFailure &failure) {
        return { std::nullopt, QStringLiteral("control manifest undecodable: %1").arg(failure.message) };
    } catch (const nlohmann::json::exception &e) {
        return { std::nullopt,
            QStringLiteral("control manifest undecodable: %1").arg(QString::fromUtf8(e.what())) };
    }
}

// The ordered JSON type keeps keys in the order they are set here, where the plain one would sort
// them. The result need not match the bytes a manifest was decoded from, since ignored keys and
// spacing are gone, so a signature over those bytes cannot be expected to fit it.
QByteArray ControlManifest::encode() const
{
    nlohmann::ordered_json root;
    root["schema"] = schema;
    if (min_supported_version)
        root["min_supported_version"] = min_supported_version->toStdString();
    if (kill) {
        nlohmann::ordered_json k;
        k["scope"] = toString(kill->scope).toStdString();
        if (kill->reason)
            k["reason"] = kill->reason->toStdString();
        root["kill"] = k;
    }
    if (banner) {
        nlohmann::ordered_json b;
        b["level"] = toString(banner->level).toStdString();
        b["text"] = banner->text.toStdString();
        if (banner->url)
            b["url"] = banner->url->toStdString();
        root["banner"] = b;
    }
    root["issued_at"] = issued_at.toStdString();
    return QByteArray::fromStdString(root.dump());
}

// These spellings are also stored in the high-water marks. After a change of spelling, a scope
// saved earlier would no longer be recognised and would read as none.
QString toString(ControlManifest::KillScope scope)
{
    using S = ControlManifest::KillScope;
    switch (scope) {
    case S::none:
        return QStringLiteral("none");
    case S::all:
        return QStringLiteral("all");
    case S::send:
        return QStringLiteral("send");
    case S::whatsapp:
        return QStringLiteral("whatsapp");
    case S::imessage:
        return QStringLiteral("imessage");
    }
    return QStringLiteral("none");
}

// Matches exactly, case included: "Send" gives no scope. A new enumerator must be added to this
// list as well as to toString.
std::optional<ControlManifest::KillScope> killScopeFromString(const QString &raw)
{
    using S = ControlManifest::KillScope;
    for (S scope : { S::none, S::all, S::send, S::whatsapp, S::imessage })
        if (raw == toString(scope))
            return scope;
    return std::nullopt;
}

QString toString(ControlManifest::BannerLevel level)
{
    using L = ControlManifest::BannerLevel;
    switch (level) {
    case L::info:
        return QStringLiteral("info");
    case L::warning:
        return QStringLiteral("warning");
    case L::critical:
        return QStringLiteral("critical");
    }
    return QStringLiteral("info");
}

// As with scopes, a new level needs an entry in this list, or decode refuses every manifest that
// uses it.
std::optional<ControlManifest::BannerLevel> bannerLevelFromString(const QString &raw)
{
    using L = ControlManifest::BannerLevel;
    for (L level : { L::info, L::warning, L::critical })
        if (raw == toString(level))
            return level;
    return std::nullopt;
}

} // namespace zarvo
