/*
 * Converts one priority entry between JSON and its struct. Decoding is all or nothing: the level
 * is checked first, then the three texts through one shared helper, and a single misfit discards
 * the entry. Encoding writes only what is set, so keys ignored on decoding do not survive a round
 * trip.
 */
#include "priorities/ThreadPriorityEntry.h"

#include <limits>

namespace zarvo {

namespace {

// A missing or null key is absent; any other non-text value fails the entry.
bool readOptionalText(const nlohmann::json &object, const char *key, std::optional<QString> &out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

} // namespace

std::optional<ThreadPriorityEntry> ThreadPriorityEntry::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto level = json.find("level");
    // A level of 2.0 is a float to the library and fails here, as the text "2" does.
    if (level == json.end() || !level->is_number_integer())
        return std::nullopt;
    ThreadPriorityEntry entry;
    if (level->is_number_unsigned()) {
        const auto value = level->get<std::uint64_t>();
        // The parser stores non-negative integers as unsigned; 9223372036854775808 would not fit
        // the signed field, so it fails before the cast.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        entry.level = static_cast<qint64>(value);
    } else {
        entry.level = level->get<std::int64_t>();
    }
    if (!readOptionalText(json, "reason", entry.reason) || !readOptionalText(json, "set_at", entry.setAt)
        || !readOptionalText(json, "set_by", entry.setBy))
        return std::nullopt;
    return entry;
}

nlohmann::json ThreadPriorityEntry::toJson() const
{
    nlohmann::json json = nlohmann::json::object();
    json["level"] = level;
    if (reason)
        json["reason"] = reason->toStdString();
    if (setAt)
        json["set_at"] = setAt->toStdString();
    if (setBy)
        json["set_by"] = setBy->toStdString();
    return json;
}

} // namespace zarvo
