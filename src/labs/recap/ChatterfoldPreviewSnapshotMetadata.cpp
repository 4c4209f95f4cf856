/*
 * Turns the loosely typed value a page script returned into a checked struct, and turns a
 * rectangle in view points into pixels of a grabbed image. fromValue() checks one field after
 * another and returns at the first failure, so the caller gets either a fully filled struct or one
 * error. pixelRect() uses no stored state and limits its inputs itself, so it does not depend on
 * fromValue() having run.
 */
#include "labs/recap/ChatterfoldPreviewSnapshotMetadata.h"

#include "labs/recap/ChatterfoldPreviewFilePayload.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace zarvo {

namespace {

// Looks at the stored type, not at whether a conversion would work: QVariant would turn the text
// "12" or a true into a number, and both are refused here.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

std::optional<double> number(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    const double out = value.toDouble();
    // NaN has to stop here, because comparisons with it are false and it would slip past the range
    // checks in fromValue().
    if (!std::isfinite(out))
        return std::nullopt;
    return out;
}

// Gives an empty map for other types, which looks the same as an empty object, so callers ask
// isMap() first.
QVariantMap asMap(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() == QMetaType::fromType<QJsonObject>())
        return value.value<QJsonObject>().toVariantMap();
    if (value.metaType() == QMetaType::fromType<QJsonValue>() && value.value<QJsonValue>().isObject())
        return value.value<QJsonValue>().toObject().toVariantMap();
    return {};
}

bool isMap(const QVariant &value)
{
    // Must list the same forms that asMap() converts; a form accepted only here would read as an
    // object without fields.
    return value.metaType() == QMetaType::fromType<QVariantMap>()
        || value.metaType() == QMetaType::fromType<QJsonObject>()
        || (value.metaType() == QMetaType::fromType<QJsonValue>() && value.value<QJsonValue>().isObject());
}

} // namespace

ChatterfoldPreviewSnapshotMetadata::Parsed ChatterfoldPreviewSnapshotMetadata::fromValue(const QVariant &value)
{
    if (!isMap(value))
        return ChatterfoldPreviewNativeError::invalidMetadata;
    const QVariantMap object = asMap(value);
    const QVariant key = object.value(QStringLiteral("key"));
    // A missing key yields an invalid QVariant, so absence and a wrong type fail the same test.
    if (key.metaType() != QMetaType::fromType<QString>())
        return ChatterfoldPreviewNativeError::invalidMetadata;
    const QVariant filename = object.value(QStringLiteral("filename"));
    if (filename.metaType() != QMetaType::fromType<QString>()
        || !ChatterfoldPreviewFilePayload::isSafePNGFilename(filename.toString()))
        return ChatterfoldPreviewNativeError::invalidMetadata;
    const QVariant rect = object.value(QStringLiteral("rect"));
    if (!isMap(rect))
        return ChatterfoldPreviewNativeError::invalidMetadata;
    const std::optional<double> index = number(object.value(QStringLiteral("index")));
    // Converting a double outside the range of int is undefined, so the limit comes before the
    // cast below. Negative numbers pass, and the fraction is cut toward zero: -3.7 becomes -3.
    if (!index || std::abs(*index) > double(std::numeric_limits<int>::max()))
        return ChatterfoldPreviewNativeError::invalidMetadata;

    const QVariantMap box = asMap(rect);
    const auto x = number(box.value(QStringLiteral("x")));
    const auto y = number(box.value(QStringLiteral("y")));
    const auto width = number(box.value(QStringLiteral("width")));
    const auto height = number(box.value(QStringLiteral("height")));
    // The position may be negative, as for a card partly scrolled out of view; only the size must
    // be positive.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return ChatterfoldPreviewNativeError::invalidRect;

    ChatterfoldPreviewSnapshotMetadata out;
    out.index = int(std::trunc(*index));
    out.key = key.toString();
    out.filename = filename.toString();
    out.rect = QRectF(*x, *y, *width, *height);
    return out;
}

QRect ChatterfoldPreviewSnapshotMetadata::pixelRect(const QRectF &rect, qreal devicePixelRatio, const QSize &imagePixels)
{
    // Zero, negative and NaN ratios fall back to 1. With the cap of 16 the largest coordinate is
    // 1000000 * 16 = 16000000, which fits an int.
    const qreal ratio = devicePixelRatio > 0 ? std::min<qreal>(devicePixelRatio, 16.0) : 1.0;
    // Far outside any view: kept in a range whose pixels fit an int before the crop.
    const auto bound = [](double v) { return std::clamp(v, -1.0e6, 1.0e6); };
    const double left = bound(std::floor(rect.left()));
    const double top = bound(std::floor(rect.top()));
    const double right = bound(std::ceil(rect.right()));
    const double bottom = bound(std::ceil(rect.bottom()));
    // A QRect built from two corners includes both, hence the -1. With x 10.2, width 20.5 and
    // ratio 2, the edges 10 and 31 become pixels 20 to 61, a width of 42.
    const QRect pixels(QPoint(int(std::lround(left * ratio)), int(std::lround(top * ratio))),
        QPoint(int(std::lround(right * ratio)) - 1, int(std::lround(bottom * ratio)) - 1));
    return pixels.intersected(QRect(QPoint(0, 0), imagePixels));
}

} // namespace zarvo
