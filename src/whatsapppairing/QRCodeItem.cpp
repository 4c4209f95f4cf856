/*
 * Paints a QR code from one of two sources, the given image or the one rendered from the payload,
 * as shown() picks. Both setters note renderable() before the change and compare it afterwards, so
 * its signal goes out only when the value flips, and then request a repaint.
 */
#include "whatsapppairing/QRCodeItem.h"

#include "whatsapppairing/WhatsAppQRCodeRenderer.h"

#include <QPainter>

namespace zarvo {

QRCodeItem::QRCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void QRCodeItem::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    const bool was = renderable();
    m_image = image;
    emit imageChanged();
    if (was != renderable())
        emit renderableChanged();
    update();
}

void QRCodeItem::setPayload(const QString &payload)
{
    if (payload == m_payload)
        return;
    const bool was = renderable();
    m_payload = payload;
    // Only needed when no rendered image is given; drawn once per payload, not per frame.
    m_fromPayload = payload.isEmpty() ? QImage() : WhatsAppQRCodeRenderer::render(payload);
    emit payloadChanged();
    if (was != renderable())
        emit renderableChanged();
    update();
}

void QRCodeItem::paint(QPainter *painter)
{
    const QImage code = shown();
    if (code.isNull())
        return;
    const QSizeF box = size();
    // The smaller ratio keeps the whole code inside the item: a 100 by 100 code in a 200 by 300
    // item gets scale 2 and is drawn 200 by 200 at (0, 50).
    const qreal scale = std::min(box.width() / code.width(), box.height() / code.height());
    const QSizeF drawn(code.width() * scale, code.height() * scale);
    const QRectF target(
        QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, code);
}

} // namespace zarvo
