#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <optional>

namespace zarvo {

// The card on screen cut out of a grab of the window that shows the story: the card's rectangle
// (in the window's points) is rounded outward to whole points and scaled by the grab's pixel
// ratio. A rectangle without area, or one that lies outside the grab, gives nothing.
namespace ChatterfoldCardSnapshot {

// The pixels of the grab that the card covers, clipped to the grab.
[[nodiscard]] std::optional<QRect> pixelRect(const QRectF &cardInWindow, qreal devicePixelRatio, QSize grabSize);

// The card's image, at the grab's own resolution.
[[nodiscard]] std::optional<QImage> crop(const QImage &windowGrab, const QRectF &cardInWindow);

} // namespace ChatterfoldCardSnapshot

} // namespace zarvo
