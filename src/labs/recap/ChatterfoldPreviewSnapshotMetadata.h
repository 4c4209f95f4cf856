#pragma once

#include "labs/recap/ChatterfoldPreviewNativeError.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <variant>

namespace zarvo {

// The page's answer to which card is on screen and where it lies in the view.
struct ChatterfoldPreviewSnapshotMetadata {
    int index = 0;
    QString key;
    QString filename; // a safe PNG file name
    QRectF rect; // in the view's own coordinates, points

    bool operator==(const ChatterfoldPreviewSnapshotMetadata &) const = default;

    using Parsed = std::variant<ChatterfoldPreviewSnapshotMetadata, ChatterfoldPreviewNativeError>;

    // Reads the value the page's snapshot query returned: an object with "key" (text), "filename"
    // (a safe PNG name), "rect" (an object) and "index" (a number read as a whole number), then
    // "x", "y", "width" and "height" of the rect (numbers, width and height above 0). The first
    // failing check decides: invalidMetadata, or invalidRect for the rect's numbers.
    [[nodiscard]] static Parsed fromValue(const QVariant &value);

    // The pixels of the view's grab that the card covers: the rect rounded outward to whole points,
    // then scaled by the grab's pixel ratio and kept inside the grab.
    [[nodiscard]] static QRect pixelRect(const QRectF &rect, qreal devicePixelRatio, const QSize &imagePixels);
};

} // namespace zarvo
