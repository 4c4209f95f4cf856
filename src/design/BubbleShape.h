#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace zarvo {

// Which bottom corner of a chat bubble carries the tail.
enum class BubbleTail { incoming, outgoing, none };

[[nodiscard]] QString toString(BubbleTail tail);
[[nodiscard]] std::optional<BubbleTail> bubbleTailFromString(const QString &name);

// One step of a bubble outline.
struct BubblePathElement {
    enum class Kind { moveTo, lineTo, quadTo, close };
    Kind kind;
    QPointF to; // unused for close
    QPointF control; // quadTo only

    friend bool operator==(const BubblePathElement &, const BubblePathElement &) = default;
};

// The outline of every chat bubble: a rounded body with, for a tailed bubble, a tail that replaces
// the bottom corner on its side. A tailed bubble keeps a 6 pt gutter for its tail beside the body.
struct BubbleGeometry {
    QRectF body;
    double cornerRadius = 0; // c: the wanted radius capped by half the body's width and height
    double tailRise = 0; // a
    double tailHeight = 0; // b
    // For a tailed bubble, the outline as moves, lines and quadratic curves. Empty for `none`,
    // whose outline is the rounded rectangle `body` with `cornerRadius`.
    std::vector<BubblePathElement> elements;
};

namespace BubbleShape {

inline constexpr double tailGutter = 6;

[[nodiscard]] BubbleGeometry geometry(const QRectF &rect, BubbleTail tail, double radius);
[[nodiscard]] QPainterPath path(const QRectF &rect, BubbleTail tail, double radius);

} // namespace BubbleShape
} // namespace zarvo
