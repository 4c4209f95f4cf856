#pragma once

#include "engines/EngineRunner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Reads the fields of an engine's JSON reply strictly: a required field must be present with its
// JSON type (no null, no number for a boolean, no fraction for an integer), an optional one may
// be missing or null but is of its type otherwise. The first misfit is remembered with the
// field's path, and every later read is skipped, so a decoder reads its record top to bottom and
// checks `failed()` once at the end.
class EngineReplyReader {
public:
    // Parses the engine's standard output (capped, depth-limited, an object at the top).
    [[nodiscard]] static std::optional<nlohmann::json> parse(const QByteArray &bytes, QString *error);

    [[nodiscard]] qint64 requiredInt(const nlohmann::json &object, const char *key);
    [[nodiscard]] bool requiredBool(const nlohmann::json &object, const char *key);
    [[nodiscard]] QString requiredString(const nlohmann::json &object, const char *key);
    [[nodiscard]] std::optional<qint64> optionalInt(const nlohmann::json &object, const char *key);
    [[nodiscard]] std::optional<QString> optionalString(const nlohmann::json &object, const char *key);
    [[nodiscard]] QStringList requiredStrings(const nlohmann::json &object, const char *key);
    [[nodiscard]] QList<qint64> requiredInts(const nlohmann::json &object, const char *key);
    // The array under the key, or an empty one after a misfit.
    [[nodiscard]] const nlohmann::json &requiredArray(const nlohmann::json &object, const char *key);
    // Marks the element of an array that is not an object.
    [[nodiscard]] bool requireObject(const nlohmann::json &value, const QString &where);
    // The array under the key read as records through Row::fromJson(json, EngineReplyReader&);
    // none after the first misfit.
    template <typename Row> [[nodiscard]] QList<Row> requiredRows(const nlohmann::json &object, const char *key)
    {
        QList<Row> out;
        for (const nlohmann::json &item : requiredArray(object, key)) {
            if (!requireObject(item, QString::fromUtf8(key)))
                return {};
            out << Row::fromJson(item, *this);
            if (failed())
                return {};
        }
        return out;
    }

    [[nodiscard]] bool failed() const { return m_error.has_value(); }
    // "The data couldn't be read because the key "why" is missing." and the like.
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }

private:
    const nlohmann::json *field(const nlohmann::json &object, const char *key, bool required);
    void fail(const QString &message);

    std::optional<QString> m_error;
};

// Decodes a reply record with its static fromJson(json, EngineReplyReader&); the decoder's error
// as a GenError.
template <typename Record> [[nodiscard]] EngineOutcome<Record> decodeEngineReply(const QByteArray &bytes)
{
    QString error;
    const auto root = EngineReplyReader::parse(bytes, &error);
    if (!root)
        return EngineOutcome<Record>::failure(error);
    EngineReplyReader reader;
    Record record = Record::fromJson(*root, reader);
    if (reader.failed())
        return EngineOutcome<Record>::failure(reader.error());
    return { std::move(record), std::nullopt };
}

} // namespace zarvo
