/*
 * Reads typed fields out of JSON objects and writes them back. An ObjectReader looks a key up with
 * find, and the typed accessors either convert the value at once or hand it to toText, toInteger
 * or toBool together with the key's path. Those converters check the type and call fail, which
 * throws a Failure carrying path and message; catching turns it into a DecodeResult. Paths are
 * built from the outside in with keyPath and indexPath, or joined afterwards with joinPath when an
 * inner decoder started from an empty path.
 */
#include "models/JsonFields.h"

#include <cmath>
#include <limits>

namespace zarvo::JsonFields {

void fail(const QString &path, const QString &message)
{
    throw Failure { DecodeError { path, message } };
}

QString keyPath(const QString &parent, std::string_view key)
{
    const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

QString indexPath(const QString &parent, std::size_t index)
{
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

// An index attaches without a dot: "items[2]" with "name" gives "items[2].name", while "items"
// with "[0].name" gives "items[0].name". An empty side adds nothing, so a failure of the whole
// inner value is reported at the outer path.
QString joinPath(const QString &outer, const QString &inner)
{
    if (outer.isEmpty())
        return inner;
    if (inner.isEmpty())
        return outer;
    return inner.startsWith(QLatin1Char('[')) ? outer + inner : outer + QLatin1Char('.') + inner;
}

// The reader keeps a reference to the value, not a copy, so the JSON must outlive the reader and
// any pointer or reference got from find or require.
ObjectReader::ObjectReader(const Json &value, QString path)
    : m_value(value)
    , m_path(std::move(path))
{
    if (!m_value.is_object())
        fail(m_path, QStringLiteral("expected an object"));
}

const Json *ObjectReader::find(std::string_view key) const
{
    const auto it = m_value.find(std::string(key));
    if (it == m_value.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json &ObjectReader::require(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        fail(pathOf(key), QStringLiteral("is required"));
    return *value;
}

QString toText(const Json &value, const QString &path)
{
    if (!value.is_string())
        fail(path, QStringLiteral("expected a string"));
    return QString::fromStdString(value.get_ref<const std::string &>());
}

qint64 toInteger(const Json &value, const QString &path)
{
    // The library's is_number_integer is also true for unsigned values, hence the second test. Its
    // parser stores non-negative integers as unsigned, so a parsed -5 returns here and a parsed 5
    // goes through the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(path, QStringLiteral("is too large for a 64-bit integer"));
        return qint64(unsignedValue);
    }
    if (value.is_number_float()) {
        // The parser keeps every plain integer of the 64-bit range as an integer, so a number
        // that arrives here was written with a fraction or an exponent, or lies outside that
        // range and was rounded on the way in. It is taken only when its value is whole and
        // below 2^53 in magnitude, where the rounding cannot have changed a whole number.
        constexpr double exactLimit = 9007199254740992.0; // 2^53
        const double d = value.get<double>();
        if (std::isfinite(d) && std::trunc(d) == d) {
            // The bound is strict because 2^53 itself is ambiguous: 9007199254740993.0 is rounded
            // to 9007199254740992.0 on parsing. So 1e3 gives 1000, while 1e16 is whole but refused
            // as "expected an integer".
            if (std::fabs(d) < exactLimit)
                return qint64(d);
            // From here on the value is refused in any case; the two range tests only choose a
            // more precise message, so 1e19 is reported as too large.
            if (d >= 9223372036854775808.0)
                fail(path, QStringLiteral("is too large for a 64-bit integer"));
            if (d <= -9223372036854775808.0)
                fail(path, QStringLiteral("is too small for a 64-bit integer"));
        }
        fail(path, QStringLiteral("expected an integer"));
    }
    fail(path, QStringLiteral("expected an integer"));
}

bool toBool(const Json &value, const QString &path)
{
    if (!value.is_boolean())
        fail(path, QStringLiteral("expected true or false"));
    return value.get<bool>();
}

// The accessors below take the common well-typed case without building the key's path, which
// only an error message needs.

std::optional<QString> ObjectReader::optionalString(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    return toText(*value, pathOf(key));
}

QString ObjectReader::requiredString(std::string_view key) const
{
    const Json &value = require(key);
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return toText(value, pathOf(key));
}

std::optional<qint64> ObjectReader::optionalInteger(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    return toInteger(*value, pathOf(key));
}

qint64 ObjectReader::requiredInteger(std::string_view key) const
{
    const Json &value = require(key);
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    return toInteger(value, pathOf(key));
}

std::optional<bool> ObjectReader::optionalBool(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>();
    return toBool(*value, pathOf(key));
}

bool ObjectReader::requiredBool(std::string_view key) const
{
    const Json &value = require(key);
    if (value.is_boolean())
        return value.get<bool>();
    return toBool(value, pathOf(key));
}

std::optional<QList<qint64>> ObjectReader::optionalIntegerArray(std::string_view key) const
{
    return optionalArray(key, [](const Json &v, const QString &p) { return toInteger(v, p); });
}

std::optional<QList<QString>> ObjectReader::optionalStringArray(std::string_view key) const
{
    return optionalArray(key, [](const Json &v, const QString &p) { return toText(v, p); });
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

void putText(Json &object, const char *key, const std::optional<QString> &text)
{
    if (text)
        object[key] = utf8(*text);
}

// Starting from an explicit array makes an empty list come out as []. A default-constructed value
// would stay null, which the readers treat as a missing key.
Json stringArray(const QList<QString> &texts)
{
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(utf8(text));
    return array;
}

} // namespace zarvo::JsonFields
