/*
 * Each typed read fetches the variant through the virtual value() and compares its exact type id
 * before converting. QVariant's own conversions therefore never turn a stored text "1" into a
 * number or a flag.
 */
#include "platform/Defaults.h"

#include <QJsonValue>

namespace zarvo {

std::optional<bool> Defaults::boolValue(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::Bool)
        return std::nullopt;
    return v->toBool();
}

std::optional<QString> Defaults::stringValue(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::QString)
        return std::nullopt;
    return v->toString();
}

std::optional<qint64> Defaults::intValue(const QString &key) const
{
    const auto v = value(key);
    if (!v || v->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v->toLongLong();
}

std::optional<double> Defaults::doubleValue(const QString &key) const
{
    const auto v = value(key);
    // A whole number may be held as a LongLong, so 3 reads back as 3.0.
    if (!v || (v->typeId() != QMetaType::Double && v->typeId() != QMetaType::LongLong))
        return std::nullopt;
    return v->toDouble();
}

QVariant Defaults::normalised(const QVariant &value)
{
    // Integer widths are lost on the way through JSON: an int comes back as a qlonglong, the type
    // intValue() tests for.
    return QJsonValue::fromVariant(value).toVariant();
}

} // namespace zarvo
