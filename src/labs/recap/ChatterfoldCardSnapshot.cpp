/*
 * Converts a card's place in the window into pixels of a window grab and cuts that part out. crop
 * takes the ratio and the size from the grab itself, so pixelRect scales and clips on the same
 * terms, and a rectangle it refuses ends in no image.
 */
#include "labs/recap/ChatterfoldCardSnapshot.h"

#include <cmath>

namespace zarvo::ChatterfoldCardSnapshot {

std::optional<QRect> pixelRect(const QRectF &cardInWindow, qreal devicePixelRatio, QSize grabSize)
{
    // Written as "not greater than zero" so that NaN is refused along with zero and negative
    // values.
    if (!(cardInWindow.width() > 0) || !(cardInWindow.height() > 0) || !std::isfinite(cardInWindow.x())
        || !std::isfinite(cardInWindow.y()) || !std::isfinite(cardInWindow.width())
        || !std::isfinite(cardInWindow.height()) || !(devicePixelRatio > 0))
        return std::nullopt;
    // A card at x 10.4 with width 20.2 spans 10 to 31 points; at ratio 2 that is pixel 20 with a
    // width of 42.
    const qreal left = std::floor(cardInWindow.left());
    const qreal top = std::floor(cardInWindow.top());
    const qreal right = std::ceil(cardInWindow.right());
    const qreal bottom = std::ceil(cardInWindow.bottom());
    const QRectF scaled(left * devicePixelRatio, top * devicePixelRatio, (right - left) * devicePixelRatio,
        (bottom - top) * devicePixelRatio);
    const QRect pixels = scaled.toAlignedRect().intersected(QRect(QPoint(0, 0), grabSize));
    if (pixels.isEmpty())
        return std::nullopt;
    return pixels;
}

std::optional<QImage> crop(const QImage &windowGrab, const QRectF &cardInWindow)
{
    if (windowGrab.isNull())
        return std::nullopt;
    const std::optional<QRect> pixels = pixelRect(cardInWindow, windowGrab.devicePixelRatio(), windowGrab.size());
    if (!pixels)
        return std::nullopt;
    QImage card = windowGrab.copy(*pixels);
    card.setDevicePixelRatio(windowGrab.devicePixelRatio());
    return card;
}

} // namespace zarvo::ChatterfoldCardSnapshot
