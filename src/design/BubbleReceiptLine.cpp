/*
 * Converts a receipt line to and from the map that views exchange, using the same kind names both
 * ways.
 */
#include "design/BubbleReceiptLine.h"

namespace zarvo {

QString toString(BubbleReceiptLine::Kind kind)
{
    return kind == BubbleReceiptLine::Kind::Text ? QStringLiteral("text") : QStringLiteral("whatsappTicks");
}

QVariantMap BubbleReceiptLine::toVariant() const
{
    QVariantMap out;
    out.insert(QStringLiteral("kind"), toString(kind));
    if (kind == Kind::Text)
        out.insert(QStringLiteral("text"), text);
    return out;
}

std::optional<BubbleReceiptLine> BubbleReceiptLine::fromVariant(const QVariant &value)
{
    // The type must be exactly QVariantMap; other types are refused even where Qt could convert
    // them.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QString kind = map.value(QStringLiteral("kind")).toString();
    // A text receipt without a "text" key is still accepted, as an empty caption.
    if (kind == QLatin1String("text"))
        return caption(map.value(QStringLiteral("text")).toString());
    if (kind == QLatin1String("whatsappTicks"))
        return whatsappTicks();
    return std::nullopt;
}

} // namespace zarvo
