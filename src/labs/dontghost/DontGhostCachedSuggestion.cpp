/*
 * Converts a suggestion to a cache row, and a row to and from its JSON object. Reading is all or
 * nothing: fromJson returns a complete row or none, and the store then gives up the whole file, so
 * a stricter check here costs the user the entire cached list. Only platform and kind may be
 * absent, and toJson writes their effective values, so a row that has been rewritten carries both
 * keys.
 */
#include "labs/dontghost/DontGhostCachedSuggestion.h"

#include "labs/dontghost/DontGhostDateText.h"
#include "labs/dontghost/DontGhostSuggestion.h"

#include <cmath>

namespace zarvo {

namespace {

// A missing key and a value of another type, JSON null included, both give no string, so the
// caller can test them alike.
std::optional<QString> stringAt(const nlohmann::json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

QString DontGhostCachedSuggestion::id() const
{
    // Uses the identity function of live suggestions with the effective platform, so a row without
    // a platform gets the same identity as an iMessage suggestion of that thread.
    return DontGhostSuggestion::identity(effectivePlatform(), threadID);
}

DontGhostCachedSuggestion DontGhostCachedSuggestion::from(const DontGhostSuggestion &s, const QString &cachedAt)
{
    DontGhostCachedSuggestion row;
    row.threadID = s.threadID;
    row.platform = s.platform;
    row.displayName = s.displayName;
    row.handle = s.handle;
    row.lastInboundKey = DontGhostDateText::format(s.lastInboundAt);
    row.lastMessageKey = DontGhostDateText::format(s.lastMessageAt);
    row.kind = s.kind;
    row.reason = s.reason;
    // A value JSON cannot hold is never written: it reads back as the model's default.
    row.confidence = std::isfinite(s.confidence) ? s.confidence : 0.7;
    row.draftText = s.draftText;
    row.cachedAt = cachedAt;
    return row;
}

std::optional<DontGhostCachedSuggestion> DontGhostCachedSuggestion::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    DontGhostCachedSuggestion row;
    const auto thread = json.find("threadID");
    // Requires an integer: 12 passes, while 12.0 and "12" are rejected.
    if (thread == json.end() || !thread->is_number_integer())
        return std::nullopt;
    row.threadID = thread->get<qint64>();
    // Absence is accepted here, but a platform that is present must be a string with a known name;
    // null or an unknown name rejects the row. The kind below follows the same rule.
    if (const auto platform = json.find("platform"); platform != json.end()) {
        if (!platform->is_string())
            return std::nullopt;
        row.platform = platformFromString(QString::fromStdString(platform->get<std::string>()));
        if (!row.platform)
            return std::nullopt;
    }
    if (const auto kind = json.find("kind"); kind != json.end()) {
        if (!kind->is_string())
            return std::nullopt;
        row.kind = dontGhostKindFromString(QString::fromStdString(kind->get<std::string>()));
        if (!row.kind)
            return std::nullopt;
    }
    const auto confidence = json.find("confidence");
    // Any JSON number will do, so a confidence written as 1 reads back as 1.0.
    if (confidence == json.end() || !confidence->is_number())
        return std::nullopt;
    row.confidence = confidence->get<double>();
    const auto displayName = stringAt(json, "displayName");
    const auto handle = stringAt(json, "handle");
    const auto inbound = stringAt(json, "lastInboundKey");
    const auto last = stringAt(json, "lastMessageKey");
    const auto reason = stringAt(json, "reason");
    const auto draft = stringAt(json, "draftText");
    const auto cachedAt = stringAt(json, "cachedAt");
    // All seven strings must be present, but they may be empty.
    if (!displayName || !handle || !inbound || !last || !reason || !draft || !cachedAt)
        return std::nullopt;
    row.displayName = *displayName;
    row.handle = *handle;
    row.lastInboundKey = *inbound;
    row.lastMessageKey = *last;
    row.reason = *reason;
    row.draftText = *draft;
    row.cachedAt = *cachedAt;
    return row;
}

nlohmann::ordered_json DontGhostCachedSuggestion::toJson() const
{
    // The ordered type keeps keys in the order they are assigned; the plain json type would sort
    // them by name.
    nlohmann::ordered_json json;
    json["threadID"] = threadID;
    json["platform"] = utf8(toString(effectivePlatform()));
    json["displayName"] = utf8(displayName);
    json["handle"] = utf8(handle);
    json["lastInboundKey"] = utf8(lastInboundKey);
    json["lastMessageKey"] = utf8(lastMessageKey);
    json["kind"] = utf8(toString(effectiveKind()));
    json["reason"] = utf8(reason);
    // Repeats the guard in from because a row can be filled in by other means. The library writes
    // NaN and infinities as null, which fromJson would reject, losing every row of the file.
    json["confidence"] = std::isfinite(confidence) ? confidence : 0.7;
    json["draftText"] = utf8(draftText);
    json["cachedAt"] = utf8(cachedAt);
    return json;
}

} // namespace zarvo
