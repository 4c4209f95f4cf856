/*
 * Stores one picture and paints it scaled and centred through a rounded clip. Each setter that
 * changes something emits its signal and calls update(), which schedules a later paint(); paint()
 * gets the position from targetRect().
 */
#include "design/TranscriptImage.h"

#include <QPainter>
#include <QPainterPath>

namespace zarvo {

TranscriptImage::TranscriptImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TranscriptImage::setImage(const QImage &image)
{
    m_image = image;
    emit imageChanged();
    update();
}

void TranscriptImage::setPicture(const QVariant &picture)
{
    // Any value that is not exactly a QImage becomes a null image, which clears the picture.
    setImage(picture.typeId() == QMetaType::QImage ? picture.value<QImage>() : QImage());
}

void TranscriptImage::setRadius(double radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void TranscriptImage::setCrop(bool crop)
{
    if (crop == m_crop)
        return;
    m_crop = crop;
    emit cropChanged();
    update();
}

QRectF TranscriptImage::targetRect(const QSizeF &image, const QSizeF &box, bool crop)
{
    if (image.isEmpty() || box.isEmpty())
        return {};
    // A 400x200 image in a 100x100 box becomes 200x100 at x -50 with crop, and 100x50 at y 25
    // without it.
    const QSizeF scaled = image.scaled(box, crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(QPointF((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2), scaled);
}

void TranscriptImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QSizeF box(width(), height());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), box), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // With crop the image reaches past the box, and this clip cuts off the overflow as well as the
    // corners.
    painter->setClipPath(clip);
    painter->drawImage(targetRect(m_image.size(), box, m_crop), m_image);
}

} // namespace zarvo
