/*
 * Pure functions that turn game and marker state into Qt shapes, pens and numbers, with no state
 * kept between calls. Small helpers feed the larger ones: markerKind() picks the case in
 * markerOutline(), orbitCentre() places each ring, lifeFraction() sets a particle's length, and
 * shipPoint() turns ship coordinates into scene points for hull and flame. The same input gives
 * the same output, so a shape stays stable from frame to frame.
 */
#include "labs/keeptabs/ArcadeSceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zarvo::ArcadeSceneGeometry {

int markerKind(int kind)
{
    // Widening before taking the absolute value keeps the smallest int from overflowing. A kind of
    // -8 becomes 8, and 8 mod 6 gives 2, the circle.
    return int(std::llabs(static_cast<long long>(kind)) % 6);
}

QPainterPath markerOutline(int kind, const QRectF &frame)
{
    const QRectF r = frame.adjusted(2, 2, -2, -2);
    const qreal minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    const qreal cx = r.center().x(), cy = r.center().y(), w = r.width(), h = r.height();
    QPainterPath path;
    switch (markerKind(kind)) {
    case 0: // pennant
        path.moveTo(cx, minY);
        path.lineTo(maxX, maxY);
        path.lineTo(minX, minY + 0.86 * h);
        path.closeSubpath();
        break;
    case 1: // diamond
        path.moveTo(cx, minY);
        path.lineTo(maxX, cy);
        path.lineTo(cx, maxY);
        path.lineTo(minX, cy);
        path.closeSubpath();
        break;
    case 2: // circle
        path.addEllipse(r);
        break;
    case 3: // pentagon, its bottom edge a little off centre
        path.moveTo(cx, minY);
        path.lineTo(maxX, cy - 0.1 * h);
        path.lineTo(maxX - 0.18 * w, maxY);
        path.lineTo(minX + 0.15 * w, maxY);
        path.lineTo(minX, cy - 0.1 * h);
        path.closeSubpath();
        break;
    case 4: // crosshair
        path.moveTo(minX, cy);
        path.lineTo(maxX, cy);
        path.moveTo(cx, minY);
        path.lineTo(cx, maxY);
        // The box is 0.48 of each side and starts 0.24 before the centre, so the ellipse sits
        // centred on the crossing.
        path.addEllipse(QRectF(cx - 0.24 * w, cy - 0.24 * h, 0.48 * w, 0.48 * h));
        break;
    default: // shard
        path.moveTo(minX + 0.2 * w, minY);
        path.lineTo(maxX - 0.08 * w, minY + 0.22 * h);
        path.lineTo(maxX, maxY - 0.28 * h);
        path.lineTo(minX + 0.38 * w, maxY);
        path.lineTo(minX, cy);
        path.closeSubpath();
        break;
    }
    return path;
}

bool statusDashed(const QString &status)
{
    return status == QLatin1String("snoozed") || status == QLatin1String("candidate");
}

QVector<qreal> dashPattern(qreal on, qreal off, qreal width)
{
    // For 3 on and 3 off at width 1.35 both entries are about 2.22, which QPen multiplies by the
    // width again to give 3.
    return { on / width, off / width };
}

QPen outlinePen(const QColor &color, qreal width, qreal on, qreal off)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (on > 0 && off > 0) {
        pen.setDashPattern(dashPattern(on, off, width));
        pen.setDashOffset(0);
    }
    return pen;
}

qreal markerScale(bool hovering, const QString &status, qreal pulsePhase)
{
    if (hovering)
        return 1.3;
    // The sine keeps the scale between 0.945 and 1.055; one pulse takes a phase advance of 2π / 5.
    if (status == QLatin1String("due"))
        return 1 + 0.055 * std::sin(5 * pulsePhase);
    return 1;
}

QPointF orbitCentre(QSizeF size)
{
    return { 0.47 * size.width(), 0.51 * size.height() };
}

QRectF ringRect(int ring, QSizeF size)
{
    static constexpr double semiAxes[3][2] = { { 0.24, 0.28 }, { 0.33, 0.36 }, { 0.42, 0.43 } };
    // A ring number outside 0 to 2 uses the nearest ring. In a field of 1000 by 500, ring 0 has
    // its centre at (470, 255) and half axes 240 and 140, giving the rectangle (230, 115, 480,
    // 280).
    const auto &axes = semiAxes[std::clamp(ring, 0, 2)];
    const QPointF c = orbitCentre(size);
    const double rx = axes[0] * size.width(), ry = axes[1] * size.height();
    return { c.x() - rx, c.y() - ry, 2 * rx, 2 * ry };
}

QPolygonF rockOutline(QPointF pos, double radius, int seed, double rotation)
{
    QPolygonF polygon;
    polygon.reserve(8);
    for (int k = 0; k < 8; ++k) {
        const double angle = rotation + 0.17 * seed + k * M_PI / 4;
        // A negative seed still picks one of the three radii.
        const int step = int(((static_cast<long long>(seed) + k) % 3 + 3) % 3);
        // The factor cycles through 0.78, 0.91 and 1.04, so a vertex may lie 4 % outside `radius`.
        // Seed -1 at k = 0 gives step 2, hence 1.04.
        const double vertexRadius = radius * (0.78 + 0.13 * step);
        polygon << pos + vertexRadius * QPointF(std::cos(angle), std::sin(angle));
    }
    return polygon;
}

double lifeFraction(double life, double maxLife)
{
    const double t = life / maxLife;
    // Zero divided by zero arrives here as not-a-number; a positive life over a zero maximum is
    // infinite and is cut to 1 below.
    if (std::isnan(t) || t < 0)
        return 0;
    return std::min(t, 1.0);
}

QLineF particleSegment(QPointF pos, QPointF vel, double life, double maxLife)
{
    const double t = lifeFraction(life, maxLife);
    const double length = 3 + 4 * t;
    const double speed = std::hypot(vel.x(), vel.y());
    // A zero speed must not reach the division, so a resting particle gets a fixed direction.
    const QPointF d = speed > 0 ? vel / speed : QPointF(1, 0);
    return { pos - d * length / 2, pos + d * length / 2 };
}

double shipOpacity(bool invulnerable, double clock)
{
    if (!invulnerable)
        return 0.9;
    // The remainder runs through 0.26 s, dim in the first half: a clock of 0.30 leaves 0.04 and
    // gives 0.25, while 0.40 leaves 0.14 and gives 0.85.
    return std::fmod(clock, 0.26) < 0.13 ? 0.25 : 0.85;
}

QPointF shipPoint(QPointF shipPos, double angle, double forward, double right)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // At angle 0, `forward` adds to x and `right` adds to y, which is down on screen and so the
    // ship's right.
    return shipPos + QPointF(forward * c - right * s, forward * s + right * c);
}

QPolygonF shipHull(QPointF shipPos, double angle)
{
    // The nose is 15 ahead and the wing tips 10 behind, 9 to each side; the point at -4 notches
    // the tail, and the flame starts from it.
    return QPolygonF { shipPoint(shipPos, angle, 15, 0), shipPoint(shipPos, angle, -10, -9),
        shipPoint(shipPos, angle, -4, 0), shipPoint(shipPos, angle, -10, 9) };
}

QLineF shipFlame(QPointF shipPos, double angle)
{
    return { shipPoint(shipPos, angle, -4, 0), shipPoint(shipPos, angle, -17, 0) };
}

} // namespace zarvo::ArcadeSceneGeometry
