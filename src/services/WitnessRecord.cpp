/*
 * Turns the bytes of a witness file into a checked record, or into nothing. decode() parses the
 * JSON under a size and depth limit, collects the four required fields, then the optional access
 * word, and tests the time last. A single refused field drops the whole record, so a caller does
 * not get a partly filled one.
 */
#include "services/WitnessRecord.h"

#include "core/IsoDate.h"
#include "core/JsonReader.h"

#include <limits>

namespace zarvo {

namespace {

std::optional<qint32> int32Of(const nlohmann::json &value)
{
    if (value.is_number_integer()) {
        // Unsigned numbers are compared as unsigned: 18446744073709551615 read as a signed 64-bit
        // value would turn into -1 and pass the range test below.
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            return n <= std::uint64_t(std::numeric_limits<qint32>::max()) ? std::optional(qint32(n))
                                                                          : std::nullopt;
        }
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(n);
    }
    return std::nullopt;
}

ChatDbAccessState accessState(const std::string &text)
{
    if (text == "ok")
        return ChatDbAccessState::ok;
    if (text == "permission_denied")
        return ChatDbAccessState::permissionDenied;
    if (text == "not_found")
        return ChatDbAccessState::notFound;
    return ChatDbAccessState::unknown;
}

} // namespace

std::optional<WitnessRecord> WitnessRecord::decode(
    QByteArrayView bytes, const QDateTime &now, bool applyStalenessGate)
{
    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    caps.maxDepth = 8;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::parse(bytes, caps);
    if (!read)
        return std::nullopt;
    const nlohmann::json &object = *read.value;
    const auto text = [&](const char *key) -> std::optional<QString> {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string())
            return std::nullopt;
        return QString::fromStdString(it->get<std::string>());
    };
    const std::optional<QString> tool = text("tool");
    const std::optional<QString> ts = text("ts");
    const std::optional<QString> writer = text("writer_path");
    const auto pidIt = object.find("pid");
    const std::optional<qint32> pid = pidIt == object.end() ? std::nullopt : int32Of(*pidIt);
    if (!tool || !ts || !writer || !pid)
        return std::nullopt;

    std::optional<ChatDbAccessState> access;
    // A missing key or null leaves the state empty, an unfamiliar word gives unknown, and a value
    // that is not text refuses the record.
    if (const auto it = object.find("chatdb_access"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            return std::nullopt;
        access = accessState(it->get<std::string>());
    }

    const std::optional<QDateTime> when = IsoDate::parse(*ts);
    if (!when)
        return std::nullopt;
    // Both limits are inclusive: at 12:00:00 a time of 12:00:05 passes, and with the gate 11:50:00
    // still passes while 11:49:59 does not.
    if (*when > now.addSecs(kFutureToleranceSeconds))
        return std::nullopt;
    if (applyStalenessGate && *when < now.addSecs(-kStalenessSeconds))
        return std::nullopt;
    return WitnessRecord { *tool, *when, *pid, *writer, access };
}

} // namespace zarvo
