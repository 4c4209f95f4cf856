/*
 * Builds the outline of a chat bubble in two stages: geometry() computes the body, corner radius
 * and outline steps as plain numbers, and path() replays them into a QPainterPath. Tailed outlines
 * run clockwise from the top left. A bubble without a tail has no steps and is drawn as a rounded
 * rectangle.
 */
#include "design/BubbleShape.h"

#include <algorithm>

namespace zarvo {

QString toString(BubbleTail tail)
{
    switch (tail) {
    case BubbleTail::incoming:
        return QStringLiteral("incoming");
    case BubbleTail::outgoing:
        return QStringLiteral("outgoing");
    case BubbleTail::none:
        break;
    }
    return QStringLiteral("none");
}

std::optional<BubbleTail> bubbleTailFromString(const QString &name)
{
    // Matching against toString() keeps both directions in step; the comparison is case-sensitive.
    for (BubbleTail t : { BubbleTail::incoming, BubbleTail::outgoing, BubbleTail::none }) {
        if (toString(t) == name)
            return t;
    }
    return std::nullopt;
}

namespace BubbleShape {

BubbleGeometry geometry(const QRectF &r, BubbleTail tail, double radius)
{
    BubbleGeometry g;
    // A rectangle narrower than the gutter gets a body of width 0, not a negative one.
    const double bodyWidth = std::max(r.width() - tailGutter, 0.0);
    switch (tail) {
    case BubbleTail::incoming:
        g.body = QRectF(r.left() + tailGutter, r.top(), bodyWidth, r.height());
        break;
    case BubbleTail::outgoing:
        g.body = QRectF(r.left(), r.top(), bodyWidth, r.height());
        break;
    case BubbleTail::none:
        g.body = r;
        break;
    }
    const QRectF &b = g.body;
    // A 100 by 30 rectangle with a tail has a 94 by 30 body, so a wanted radius of 18 is cut to
    // 15, half the height.
    g.cornerRadius = std::max(0.0, std::min({ radius, b.width() / 2, b.height() / 2 }));
    if (tail == BubbleTail::none)
        return g;

    const double c = g.cornerRadius;
    // Both sizes shrink with low bubbles: a body 40 high gives the full 8 and 7, one 10 high gives
    // 4.5 and 3.5. Together they take at most 80% of the height, so the tail starts below the top
    // edge.
    const double a = std::min(0.45 * b.height(), 8.0);
    const double h = std::min(0.35 * b.height(), 7.0);
    g.tailRise = a;
    g.tailHeight = h;
    using K = BubblePathElement::Kind;
    auto &e = g.elements;
    // Either tail side adds five steps to the six shared ones.
    e.reserve(11);
    e.push_back({ K::moveTo, { b.left() + c, b.top() }, {} });
    e.push_back({ K::lineTo, { b.right() - c, b.top() }, {} });
    e.push_back({ K::quadTo, { b.right(), b.top() + c }, { b.right(), b.top() } });
    if (tail == BubbleTail::outgoing) {
        e.push_back({ K::lineTo, { b.right(), b.bottom() - h - a }, {} });
        // The tip lies 1 inside the outer rectangle, in the gutter, and 2 above the bottom. With a
        // body 40 high, the curve leaves the side at 25 and reaches the tip at 38.
        e.push_back({ K::quadTo, { r.right() - 1, b.bottom() - 2 }, { b.right() + 2, b.bottom() - h } });
        e.push_back({ K::quadTo, { b.right() - 10, b.bottom() }, { b.right() - 4, b.bottom() } });
        e.push_back({ K::lineTo, { b.left() + c, b.bottom() }, {} });
        e.push_back({ K::quadTo, { b.left(), b.bottom() - c }, { b.left(), b.bottom() } });
    } else {
        // The same tail mirrored, but its steps come in reverse order because the outline still
        // runs clockwise and reaches the left corner last.
        e.push_back({ K::lineTo, { b.right(), b.bottom() - c }, {} });
        e.push_back({ K::quadTo, { b.right() - c, b.bottom() }, { b.right(), b.bottom() } });
        e.push_back({ K::lineTo, { b.left() + 10, b.bottom() }, {} });
        e.push_back({ K::quadTo, { r.left() + 1, b.bottom() - 2 }, { b.left() + 4, b.bottom() } });
        e.push_back({ K::quadTo, { b.left(), b.bottom() - h - a }, { b.left() - 2, b.bottom() - h } });
    }
    e.push_back({ K::lineTo, { b.left(), b.top() + c }, {} });
    e.push_back({ K::quadTo, { b.left() + c, b.top() }, { b.left(), b.top() } });
    e.push_back({ K::close, {}, {} });
    return g;
}

QPainterPath path(const QRectF &rect, BubbleTail tail, double radius)
{
    const BubbleGeometry g = geometry(rect, tail, radius);
    QPainterPath p;
    if (tail == BubbleTail::none) {
        p.addRoundedRect(g.body, g.cornerRadius, g.cornerRadius);
        return p;
    }
    using K = BubblePathElement::Kind;
    for (const BubblePathElement &e : g.elements) {
        switch (e.kind) {
        case K::moveTo:
            p.moveTo(e.to);
            break;
        case K::lineTo:
            p.lineTo(e.to);
            break;
        case K::quadTo:
            // QPainterPath takes the control point first, then the end point.
            p.quadTo(e.control, e.to);
            break;
        case K::close:
            p.closeSubpath();
            break;
        }
    }
    return p;
}

} // namespace BubbleShape
} // namespace zarvo
