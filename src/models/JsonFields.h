#pragma once

#include "models/DecodeResult.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

namespace zarvo {

// The shared reading and writing rules of the records in this folder:
// - a required key that is missing or null fails; an optional key that is missing or null
//   reads as absent;
// - a present value must have the expected JSON type: a string for text, an integral number
//   the file holds exactly for integers (a plain integer within 64 bits, or a whole number
//   below 2^53 in magnitude when written with a fraction or an exponent), true or false for
//   booleans;
// - keys that are not asked for are ignored.
// Readers report a failure by throwing JsonFields::Failure, which every public decoder of the
// records catches and turns into a DecodeResult; it never leaves this library.
namespace JsonFields {

using Json = nlohmann::ordered_json;

struct Failure {
    DecodeError error;
};

[[noreturn]] void fail(const QString &path, const QString &message);

QString keyPath(const QString &parent, std::string_view key);
QString indexPath(const QString &parent, std::size_t index);
// A path relative to `inner`'s document placed below `outer`.
QString joinPath(const QString &outer, const QString &inner);

// A JSON value checked to be an object, with typed access to its keys.
class ObjectReader {
public:
    // Fails unless the value is an object.
    ObjectReader(const Json &value, QString path);

    const QString &path() const { return m_path; }
    QString pathOf(std::string_view key) const { return keyPath(m_path, key); }

    // The value under the key, or nullptr when it is missing or null.
    const Json *find(std::string_view key) const;
    const Json &require(std::string_view key) const;

    std::optional<QString> optionalString(std::string_view key) const;
    QString requiredString(std::string_view key) const;
    std::optional<qint64> optionalInteger(std::string_view key) const;
    qint64 requiredInteger(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    bool requiredBool(std::string_view key) const;
    std::optional<QList<qint64>> optionalIntegerArray(std::string_view key) const;
    std::optional<QList<QString>> optionalStringArray(std::string_view key) const;

    // An array under the key whose elements are decoded by `element(value, path)`.
    template <typename F>
    auto optionalArray(std::string_view key, F element) const
        -> std::optional<QList<decltype(element(std::declval<const Json &>(), QString()))>>
    {
        const Json *value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->is_array())
            fail(pathOf(key), QStringLiteral("expected an array"));
        QList<decltype(element(std::declval<const Json &>(), QString()))> out;
        out.reserve(qsizetype(value->size()));
        // Elements are decoded below an empty path and a failure is placed under the element's
        // own path afterwards: building "key[i]" for every element of a long array costs more
        // than decoding most of them.
        for (std::size_t i = 0; i < value->size(); ++i) {
            try {
                out.append(element((*value)[i], QString()));
            } catch (Failure &failure) {
                failure.error.keyPath = joinPath(indexPath(pathOf(key), i), failure.error.keyPath);
                throw;
            }
        }
        return out;
    }

private:
    const Json &m_value;
    QString m_path;
};

QString toText(const Json &value, const QString &path);
qint64 toInteger(const Json &value, const QString &path);
bool toBool(const Json &value, const QString &path);

// Runs a throwing decoder and reports its outcome as a DecodeResult.
template <typename T, typename F> DecodeResult<T> catching(F &&decode)
{
    try {
        return { std::optional<T>(decode()), std::nullopt };
    } catch (const Failure &failure) {
        return { std::nullopt, failure.error };
    }
}

// The decoded value, or a rethrown failure with the inner path kept.
template <typename T> T unwrap(DecodeResult<T> result, const QString &path)
{
    if (!result) {
        DecodeError error = *result.error;
        error.keyPath = joinPath(path, error.keyPath);
        throw Failure { error };
    }
    return std::move(*result.value);
}

// Writing: optional fields are left out when absent, never written as null.
std::string utf8(const QString &text);
void putText(Json &object, const char *key, const std::optional<QString> &text);
template <typename T> void putValue(Json &object, const char *key, const std::optional<T> &value)
{
    if (value)
        object[key] = *value;
}
Json stringArray(const QList<QString> &texts);

} // namespace JsonFields
} // namespace zarvo
