/*
 * Paints one marker outline as a Qt Quick item. Each setter stores its value, emits the change
 * signal and schedules a repaint; paint() later builds the pen and the path from the stored fields
 * through ArcadeSceneGeometry.
 */
#include "labs/keeptabs/ArcadeMarkerShape.h"

#include "labs/keeptabs/ArcadeSceneGeometry.h"

#include <QPainter>

namespace zarvo {

ArcadeMarkerShape::ArcadeMarkerShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArcadeMarkerShape::setKind(int kind)
{
    // Setting the value already held ends here, so a repeated binding neither emits nor repaints.
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
    update();
}

void ArcadeMarkerShape::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void ArcadeMarkerShape::setDashed(bool dashed)
{
    if (m_dashed == dashed)
        return;
    m_dashed = dashed;
    emit dashedChanged();
    update();
}

void ArcadeMarkerShape::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(m_dashed ? ArcadeSceneGeometry::outlinePen(m_color, kLineWidth, 3, 3)
                             : ArcadeSceneGeometry::outlinePen(m_color, kLineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ArcadeSceneGeometry::markerOutline(m_kind, boundingRect()));
}

} // namespace zarvo
