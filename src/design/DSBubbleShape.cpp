/*
 * Paints a chat bubble and limits hit testing to its outline. paint() and contains() build the
 * path from the same size, tail and radius, so the area that reacts is the area drawn. Each setter
 * ignores an unchanged value and otherwise goes through changed(), which notifies bindings and
 * requests a repaint.
 */
#include "design/DSBubbleShape.h"

#include <QLinearGradient>
#include <QPainter>

namespace zarvo {

DSBubbleShape::DSBubbleShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DSBubbleShape::paint(QPainter *painter)
{
    const QRectF bounds(0, 0, width(), height());
    const QPainterPath outline = BubbleShape::path(bounds, m_tail, m_radius);
    // Both ends must be set, as a default QColor is invalid; with only one set, the plain colour
    // is used. One clear end still gives a gradient, fading out.
    painter->setRenderHint(QPainter::Antialiasing);
    // A gradient between two clear colours is none: the shape is filled with its colour.
    const bool gradient = m_gradientTop.isValid() && m_gradientBottom.isValid()
        && (m_gradientTop.alpha() > 0 || m_gradientBottom.alpha() > 0);
    if (gradient) {
        QLinearGradient g(bounds.topLeft(), bounds.bottomLeft());
        g.setColorAt(0, m_gradientTop);
        g.setColorAt(1, m_gradientBottom);
        painter->fillPath(outline, g);
    } else {
        painter->fillPath(outline, m_color);
    }
    // A stroke is centred on its path: a width of 1 is drawn 2 wide, and the clip removes the
    // outer half. The save and restore keep that clip from outlasting the stroke.
    if (m_strokeWidth > 0 && m_strokeColor.alpha() > 0) {
        // Inside the edge: a stroke twice as wide, clipped to the outline.
        painter->save();
        painter->setClipPath(outline);
        painter->strokePath(outline, QPen(m_strokeColor, m_strokeWidth * 2));
        painter->restore();
    }
}

bool DSBubbleShape::contains(const QPointF &point) const
{
    return BubbleShape::path(QRectF(0, 0, width(), height()), m_tail, m_radius).contains(point);
}

void DSBubbleShape::changed()
{
    // All properties share this signal, so a change to one makes bindings on the others run too. A
    // painted item keeps its old picture until update() is called.
    emit shapeChanged();
    update();
}

void DSBubbleShape::setTailName(const QString &name)
{
    // An unknown name selects no tail rather than keeping the previous one.
    const BubbleTail t = bubbleTailFromString(name).value_or(BubbleTail::none);
    if (t == m_tail)
        return;
    m_tail = t;
    changed();
}

void DSBubbleShape::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    changed();
}

void DSBubbleShape::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    changed();
}

void DSBubbleShape::setGradientTop(const QColor &c)
{
    if (c == m_gradientTop)
        return;
    m_gradientTop = c;
    changed();
}

void DSBubbleShape::setGradientBottom(const QColor &c)
{
    if (c == m_gradientBottom)
        return;
    m_gradientBottom = c;
    changed();
}

void DSBubbleShape::setStrokeColor(const QColor &c)
{
    if (c == m_strokeColor)
        return;
    m_strokeColor = c;
    changed();
}

void DSBubbleShape::setStrokeWidth(qreal w)
{
    // Against the initial 0 only an exact 0 compares equal, so even a very small width counts as a
    // change.
    if (qFuzzyCompare(w, m_strokeWidth))
        return;
    m_strokeWidth = w;
    changed();
}

} // namespace zarvo
