#pragma once

#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace zarvo::ArcadeSceneGeometry {

// Every length below is in points. Angles are radians, 0 pointing right and growing clockwise
// on screen (y grows downwards).

// The outline kind a marker's shape number picks: |kind| mod 6, in the order pennant, diamond,
// circle, pentagon, crosshair, shard.
[[nodiscard]] int markerKind(int kind);
// The outline of a marker of `kind` drawn in `frame`: it lies within the frame inset by 2 on
// every side. The crosshair's two lines stay open.
[[nodiscard]] QPainterPath markerOutline(int kind, const QRectF &frame);
// Whether a status draws its outline dashed (3 on, 3 off): snoozed and candidate.
[[nodiscard]] bool statusDashed(const QString &status);
// A QPen dash pattern for `on` and `off` points at line width `width` (QPen counts in widths).
[[nodiscard]] QVector<qreal> dashPattern(qreal on, qreal off, qreal width);
// The pen of the scene's outlines: butt caps, miter joins, miter limit 10, dash phase 0; dashed
// `on` and `off` points when both are given, solid otherwise.
[[nodiscard]] QPen outlinePen(const QColor &color, qreal width, qreal on = 0, qreal off = 0);

// A marker's scale about its centre: 1.3 while hovered; a due marker pulses by 5.5 % with its
// phase; any other stays at 1.
[[nodiscard]] qreal markerScale(bool hovering, const QString &status, qreal pulsePhase);

// The orbit centre of a field of `size`, and its three rings (0 inner, 1 middle, 2 outer) as the
// rectangles their ellipses are inscribed in.
[[nodiscard]] QPointF orbitCentre(QSizeF size);
[[nodiscard]] QRectF ringRect(int ring, QSizeF size);

// A rock's closed octagon: a lumpy outline fixed by its seed and turned by its rotation.
[[nodiscard]] QPolygonF rockOutline(QPointF pos, double radius, int seed, double rotation);

// life / maxLife clamped to 0…1; 0 when negative or not a number.
[[nodiscard]] double lifeFraction(double life, double maxLife);
// A debris particle: a dash along its velocity (horizontal when it stands still), 7 points long
// when fresh and 3 when spent.
[[nodiscard]] QLineF particleSegment(QPointF pos, QPointF vel, double life, double maxLife);

// The ship's opacity: 0.9, or while invulnerable a blink between 0.25 and 0.85 every 0.13 s of
// game time.
[[nodiscard]] double shipOpacity(bool invulnerable, double clock);
// A point given in ship coordinates (`forward` along the heading, `right` to its right).
[[nodiscard]] QPointF shipPoint(QPointF shipPos, double angle, double forward, double right);
// The ship's closed hull and its flame line (shown while thrusting).
[[nodiscard]] QPolygonF shipHull(QPointF shipPos, double angle);
[[nodiscard]] QLineF shipFlame(QPointF shipPos, double angle);

} // namespace zarvo::ArcadeSceneGeometry
