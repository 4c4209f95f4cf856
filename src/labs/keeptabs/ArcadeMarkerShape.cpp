#include "labs/keeptabs/ArcadeMarkerShape.h"

#include "labs/keeptabs/ArcadeSceneGeometry.h"

#include <QPainter>
#include <QPen>

namespace zarvo {

ArcadeMarkerShape::ArcadeMarkerShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ArcadeMarkerShape::setKind(int kind)
{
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
    QPen pen(m_color, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (m_dashed) {
        pen.setDashPattern(ArcadeSceneGeometry::dashPattern(3, 3, kLineWidth));
        pen.setDashOffset(0);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ArcadeSceneGeometry::markerOutline(m_kind, boundingRect()));
}

} // namespace zarvo
