/*
 * Turns an engine's raw output into JSON, then hands out typed fields while holding on to the
 * first misfit. Getters look their key up through field(), which returns nothing once an error is
 * stored, so one misfit turns the later lookups into no-ops. After a misfit the getters still
 * return a placeholder (0, false, empty text, an empty list or no value), so what was read counts
 * only if failed() is false at the end.
 */
#include "engines/EngineReplyReader.h"

#include "core/JsonReader.h"

namespace zarvo {

using nlohmann::json;

std::optional<json> EngineReplyReader::parse(const QByteArray &bytes, QString *error)
{
    JsonCaps caps;
    // The same cap as EngineRunner::capture() puts on standard output, so both agree on the
    // largest reply.
    caps.maxBytes = EngineRunner::kMaxStdoutBytes;
    caps.requireObject = true;
    JsonReadResult read = JsonReader::parse(bytes, caps);
    if (!read.value) {
        // Output of nothing but whitespace counts as empty and gets the shorter text, without the
        // parser's message.
        if (error) {
            *error = bytes.trimmed().isEmpty()
                ? QStringLiteral("The data couldn't be read because it is empty.")
                : QStringLiteral("The data couldn't be read because it isn't in the correct format. ")
                    + (read.error ? read.error->message : QString());
        }
        return std::nullopt;
    }
    // A member of a local is not moved implicitly; without std::move the whole JSON tree would be
    // copied.
    return std::move(read.value);
}

void EngineReplyReader::fail(const QString &message)
{
    if (!m_error)
        m_error = message;
}

// The returned pointer points into `object`, so it is valid only while that value lives unchanged.
const json *EngineReplyReader::field(const json &object, const char *key, bool required)
{
    // A value that is not an object gives nullptr without recording a misfit, even for a required
    // key, which is why requiredRows() passes each element through requireObject() first.
    if (m_error || !object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // Null is treated as absent, so a required key holding null is also reported as missing.
    if (it == object.end() || it->is_null()) {
        if (required)
            fail(QStringLiteral("The data couldn't be read because the key \"%1\" is missing.")
                     .arg(QString::fromUtf8(key)));
        return nullptr;
    }
    return &*it;
}

qint64 EngineReplyReader::requiredInt(const json &object, const char *key)
{
    const auto value = optionalInt(object, key);
    // No value and no error means the key is absent or null. The second lookup is made only to
    // record that: {"n": null} stores the "missing" message for "n" and the caller gets 0.
    if (!value && !m_error)
        field(object, key, true);
    return value.value_or(0);
}

std::optional<qint64> EngineReplyReader::optionalInt(const json &object, const char *key)
{
    const json *value = field(object, key, false);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // The JSON library keeps large positive integers as unsigned. 9223372036854775807 still
        // fits, while 9223372036854775808 would turn negative in the conversion below.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            fail(QStringLiteral("The data couldn't be read because \"%1\" is out of range.").arg(QString::fromUtf8(key)));
            return std::nullopt;
        }
        return value->get<qint64>();
    }
    // Fractions, quoted numbers and 1.0, which is parsed as floating point, all end here.
    fail(QStringLiteral("The data couldn't be read because \"%1\" is not a whole number.").arg(QString::fromUtf8(key)));
    return std::nullopt;
}

bool EngineReplyReader::requiredBool(const json &object, const char *key)
{
    const json *value = field(object, key, true);
    if (!value)
        return false;
    if (!value->is_boolean()) {
        fail(QStringLiteral("The data couldn't be read because \"%1\" is not true or false.").arg(QString::fromUtf8(key)));
        return false;
    }
    return value->get<bool>();
}

std::optional<QString> EngineReplyReader::optionalString(const json &object, const char *key)
{
    const json *value = field(object, key, false);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        fail(QStringLiteral("The data couldn't be read because \"%1\" is not text.").arg(QString::fromUtf8(key)));
        return std::nullopt;
    }
    return QString::fromStdString(value->get<std::string>());
}

QString EngineReplyReader::requiredString(const json &object, const char *key)
{
    const auto value = optionalString(object, key);
    // Text that is present but empty is a value and passes; only an absent or null key is recorded
    // here.
    if (!value && !m_error)
        field(object, key, true);
    return value.value_or(QString());
}

const json &EngineReplyReader::requiredArray(const json &object, const char *key)
{
    // Static, because a reference to it is returned and has to outlive the call.
    static const json empty = json::array();
    const json *value = field(object, key, true);
    if (!value)
        return empty;
    if (!value->is_array()) {
        fail(QStringLiteral("The data couldn't be read because \"%1\" is not a list.").arg(QString::fromUtf8(key)));
        return empty;
    }
    return *value;
}

QStringList EngineReplyReader::requiredStrings(const json &object, const char *key)
{
    QStringList out;
    // After an earlier misfit the array is the empty placeholder, so the loop does not run.
    for (const json &item : requiredArray(object, key)) {
        if (!item.is_string()) {
            fail(QStringLiteral("The data couldn't be read because \"%1\" holds something that is not text.")
                     .arg(QString::fromUtf8(key)));
            // Drops the items already gathered: ["a", 1] gives an empty list, not "a" alone.
            return {};
        }
        out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

QList<qint64> EngineReplyReader::requiredInts(const json &object, const char *key)
{
    QList<qint64> out;
    for (const json &item : requiredArray(object, key)) {
        // The same range check as in optionalInt(), though a number that is too large shares the
        // "not a whole number" message here.
        if (!item.is_number_integer()
            || (item.is_number_unsigned() && item.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
            fail(QStringLiteral("The data couldn't be read because \"%1\" holds something that is not a whole number.")
                     .arg(QString::fromUtf8(key)));
            return {};
        }
        out << item.get<qint64>();
    }
    return out;
}

bool EngineReplyReader::requireObject(const json &value, const QString &where)
{
    if (m_error)
        return false;
    if (!value.is_object()) {
        fail(QStringLiteral("The data couldn't be read because an entry of \"%1\" is not an object.").arg(where));
        return false;
    }
    return true;
}

} // namespace zarvo
