/*
 * Checks the geometry functions behind an arcade scene: marker outlines, pens and pulses, orbit
 * rings, rocks, particles and the ship. Each test passes fixed inputs and compares the returned
 * paths, polygons, lines and numbers with values worked out beforehand or with a formula restated
 * in the test. No state passes from one test to the next, so they can run in any order. Tolerances
 * such as 1e-9 absorb floating-point rounding where a result goes through scaling or trigonometry.
 */
#include "labs/keeptabs/ArcadeSceneGeometry.h"

#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace zarvo {
namespace {

namespace geometry = ArcadeSceneGeometry;

// The path's elements as (type, x, y), so two outlines compare point for point.
std::vector<std::tuple<int, double, double>> elementsOf(const QPainterPath &path)
{
    // Tuples compare their doubles exactly, so two outlines are equal only if the same elements
    // come in the same order. The type is kept because a move and a line to the same point draw
    // different things.
    std::vector<std::tuple<int, double, double>> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        out.emplace_back(int(e.type), e.x, e.y);
    }
    return out;
}

TEST(ArcadeSceneGeometry, EveryMarkerOutlineLiesWithinTheFrameInsetByTwo)
{
    // The third frame starts away from the origin, which catches an outline that uses the frame's
    // size but forgets its position: there x must stay within 7 to 23 and y within 9 to 25.
    const QRectF frames[] = { { 0, 0, 16, 16 }, { 0, 0, 20, 20 }, { 5, 7, 20, 20 } };
    for (const QRectF &frame : frames) {
        const QRectF inset = frame.adjusted(2, 2, -2, -2);
        for (int kind = 0; kind < 6; ++kind) {
            const QPainterPath path = geometry::markerOutline(kind, frame);
            ASSERT_FALSE(path.isEmpty()) << kind;
            // boundingRect follows the curve itself and not its control points, and it leaves out
            // the width of any pen that later strokes the path.
            const QRectF bounds = path.boundingRect();
            EXPECT_GE(bounds.left(), inset.left() - 1e-9) << kind << " in " << frame.width();
            EXPECT_GE(bounds.top(), inset.top() - 1e-9) << kind << " in " << frame.width();
            EXPECT_LE(bounds.right(), inset.right() + 1e-9) << kind << " in " << frame.width();
            EXPECT_LE(bounds.bottom(), inset.bottom() + 1e-9) << kind << " in " << frame.width();
        }
    }
}

TEST(ArcadeSceneGeometry, NegativeAndLargeKindsRepeatTheSixOutlines)
{
    const QRectF frame(0, 0, 16, 16);
    // The kind is taken by magnitude modulo six, so -1 gives 1 and not 5. The smallest int has no
    // positive counterpart in int: its magnitude 2147483648 is 6 · 357913941 + 2, hence 2, and a
    // plain negation would overflow.
    const struct {
        int kind;
        int same;
    } cases[] = { { -1, 1 }, { -5, 5 }, { -6, 0 }, { 6, 0 }, { 7, 1 }, { 11, 5 }, { 600, 0 },
        { std::numeric_limits<int>::min(), 2 }, { std::numeric_limits<int>::max(), 1 } };
    for (const auto &c : cases) {
        EXPECT_EQ(geometry::markerKind(c.kind), c.same) << c.kind;
        EXPECT_EQ(elementsOf(geometry::markerOutline(c.kind, frame)), elementsOf(geometry::markerOutline(c.same, frame)))
            << c.kind;
    }
}

TEST(ArcadeSceneGeometry, TheOutlinesHaveTheirOwnCorners)
{
    // In a 16 by 16 frame the outline's square runs from 2 to 14.
    const QRectF frame(0, 0, 16, 16);
    const QPainterPath pennant = geometry::markerOutline(0, frame);
    // Element 0 is the tip, halfway between 2 and 14 on the top edge. The order of the elements is
    // part of what is checked, so starting the path at another corner fails here.
    EXPECT_EQ(QPointF(pennant.elementAt(0)), QPointF(8, 2));
    EXPECT_EQ(QPointF(pennant.elementAt(1)), QPointF(14, 14));
    // The notch sits at 2 + 10.32 = 12.32, a little above the bottom corners at 14.
    EXPECT_NEAR(pennant.elementAt(2).y, 2 + 0.86 * 12, 1e-9);

    // The pentagon's bottom edge is 0.15·w in from the left and 0.18·w in from the right.
    const QPainterPath pentagon = geometry::markerOutline(3, frame);
    // With w = 12 the bottom corners are at x = 11.84 and x = 3.8, right one first because the
    // path runs clockwise on screen.
    EXPECT_NEAR(pentagon.elementAt(2).x, 14 - 0.18 * 12, 1e-9);
    EXPECT_NEAR(pentagon.elementAt(3).x, 2 + 0.15 * 12, 1e-9);
    EXPECT_EQ(pentagon.elementAt(2).y, 14);

    // The crosshair: two open lines (two moves) before its small circle.
    const QPainterPath crosshair = geometry::markerOutline(4, frame);
    EXPECT_TRUE(crosshair.elementAt(0).isMoveTo());
    EXPECT_TRUE(crosshair.elementAt(1).isLineTo());
    EXPECT_TRUE(crosshair.elementAt(2).isMoveTo());
    EXPECT_TRUE(crosshair.elementAt(3).isLineTo());
    EXPECT_EQ(QLineF(crosshair.elementAt(0), crosshair.elementAt(1)), QLineF(2, 8, 14, 8));
    EXPECT_EQ(QLineF(crosshair.elementAt(2), crosshair.elementAt(3)), QLineF(8, 2, 8, 14));

    // The shard has five corners and closes.
    const QPainterPath shard = geometry::markerOutline(5, frame);
    EXPECT_EQ(shard.toFillPolygon().size(), 6) << "five corners and the closing point";
    // The first corner is 0.2 of the way across the square, at 2 + 2.4 = 4.4.
    EXPECT_NEAR(shard.elementAt(0).x, 2 + 0.2 * 12, 1e-9);
}

TEST(ArcadeSceneGeometry, SnoozedAndCandidateAreDashedThreeOnThreeOff)
{
    // A status that is not recognised, the empty one included, falls back to a solid outline.
    const struct {
        const char *status;
        bool dashed;
    } cases[] = { { "due", false }, { "inTouch", false }, { "snoozed", true }, { "candidate", true },
        { "unknown", false }, { "", false } };
    for (const auto &c : cases)
        EXPECT_EQ(geometry::statusDashed(c.status), c.dashed) << c.status;
    // A pen counts its dashes in line widths: 3 points at 1.35 is 3 / 1.35 widths.
    EXPECT_EQ(geometry::dashPattern(3, 3, 1.35), QVector<qreal>({ 3 / 1.35, 3 / 1.35 }));
    // At width 1 points and line widths are the same, so the numbers come through unchanged, dash
    // first and gap second.
    EXPECT_EQ(geometry::dashPattern(5, 9, 1), QVector<qreal>({ 5, 9 }));
    const QPen dashed = geometry::outlinePen(Qt::red, 1.35, 3, 3);
    EXPECT_EQ(dashed.dashPattern(), geometry::dashPattern(3, 3, 1.35));
    // A flat cap keeps dash and gap equal. Qt's default square cap would add half a line width to
    // both ends of a dash, cutting a gap of 3 points to 1.65 at width 1.35.
    EXPECT_EQ(dashed.capStyle(), Qt::FlatCap);
    EXPECT_EQ(dashed.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(dashed.miterLimit(), 10);
    EXPECT_EQ(dashed.dashOffset(), 0);
    // Leaving out the dash lengths gives an ordinary solid pen.
    EXPECT_EQ(geometry::outlinePen(Qt::red, 1.35).style(), Qt::SolidLine);
}

TEST(ArcadeSceneGeometry, OnlyADueMarkerPulsesAndHoverGrowsAnyToOnePointThree)
{
    const double phase = 0.3;
    EXPECT_DOUBLE_EQ(geometry::markerScale(false, "due", phase), 1 + 0.055 * std::sin(5 * phase));
    EXPECT_DOUBLE_EQ(geometry::markerScale(false, "due", 0), 1);
    // At phase π/10 the sine's argument is π/2, the peak, so the scale is 1 + 0.055. At 3π/10 it
    // is 3π/2, the trough, giving 1 - 0.055.
    EXPECT_NEAR(geometry::markerScale(false, "due", M_PI / 10), 1.055, 1e-12);
    EXPECT_NEAR(geometry::markerScale(false, "due", 3 * M_PI / 10), 0.945, 1e-12);
    // Adding 2π/5 to the phase adds a full 2π inside the sine, so the pulse repeats.
    EXPECT_NEAR(geometry::markerScale(false, "due", phase + 2 * M_PI / 5), geometry::markerScale(false, "due", phase), 1e-12)
        << "a period of 2π/5";
    for (const char *status : { "inTouch", "snoozed", "candidate", "unknown" })
        EXPECT_EQ(geometry::markerScale(false, status, phase), 1) << status;
    // Hover replaces the pulse and is not multiplied by it: a hovered due marker is exactly 1.3 at
    // any phase, and an unknown status grows too.
    for (const char *status : { "due", "inTouch", "unknown" })
        EXPECT_EQ(geometry::markerScale(true, status, phase), 1.3) << status;
}

TEST(ArcadeSceneGeometry, TheThreeRingsSurroundTheOrbitCentre)
{
    const QSizeF size(400, 286);
    // The centre is 0.47 of the width and 0.51 of the height, so it lies slightly left of and
    // below the middle of the scene.
    EXPECT_EQ(geometry::orbitCentre(size), QPointF(188, 145.86));
    const struct {
        int ring;
        double rx, ry;
    } cases[] = { { 0, 0.24, 0.28 }, { 1, 0.33, 0.36 }, { 2, 0.42, 0.43 } };
    for (const auto &c : cases) {
        // The horizontal radius scales with the width and the vertical one with the height, so
        // rings are ellipses in general. Ring 0 is 2 · 0.24 · 400 = 192 wide and 2 · 0.28 · 286 =
        // 160.16 high.
        const QRectF r = geometry::ringRect(c.ring, size);
        EXPECT_NEAR(r.center().x(), 188, 1e-9) << c.ring;
        EXPECT_NEAR(r.center().y(), 145.86, 1e-9) << c.ring;
        EXPECT_NEAR(r.width(), 2 * c.rx * 400, 1e-9) << c.ring;
        EXPECT_NEAR(r.height(), 2 * c.ry * 286, 1e-9) << c.ring;
    }
}

TEST(ArcadeSceneGeometry, ARockIsAnOctagonWithThreeRadiiFromItsSeed)
{
    const QPointF pos(100, 50);
    const struct {
        int seed;
        double rotation;
    } cases[] = { { 0, 0 }, { 1, 0.5 }, { 2, -1 }, { 7, 3 }, { -4, 0.2 } };
    for (const auto &c : cases) {
        const QPolygonF outline = geometry::rockOutline(pos, 20, c.seed, c.rotation);
        ASSERT_EQ(outline.size(), 8) << c.seed;
        for (int k = 0; k < 8; ++k) {
            // In C++ the remainder of a negative number is negative or zero, so 3 is added and the
            // remainder taken again. Seed -4 with k = 0 gives -1, then 2, for a radius of 20 ·
            // 1.04 = 20.8; steps 0 and 1 give 15.6 and 18.2.
            const int step = ((c.seed + k) % 3 + 3) % 3;
            const QPointF offset = outline[k] - pos;
            EXPECT_NEAR(std::hypot(offset.x(), offset.y()), 20 * (0.78 + 0.13 * step), 1e-9) << c.seed << " " << k;
            const double angle = c.rotation + 0.17 * c.seed + k * M_PI / 4;
            // atan2 answers within one turn while the expected angle can exceed it. With seed 7,
            // rotation 3 and k = 7 they are 4π apart, and remainder folds such whole turns back to
            // zero.
            EXPECT_NEAR(std::remainder(std::atan2(offset.y(), offset.x()) - angle, 2 * M_PI), 0, 1e-9) << c.seed << " " << k;
        }
    }
}

TEST(ArcadeSceneGeometry, LifeFadesFromOneToZeroAndNothingBelow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // The fraction is life over maxLife held between 0 and 1, so 2 of 1 is still 1. Zero over
        // zero and a NaN on either side must give 0. A NaN result could not slip through, since
        // NaN compares unequal to everything.
        double life, maxLife, fraction;
    } cases[] = { { 1, 1, 1 }, { 0.5, 2, 0.25 }, { 0, 1, 0 }, { -0.01, 1, 0 }, { -3, 1, 0 }, { 0, 0, 0 },
        { nan, 1, 0 }, { 1, nan, 0 }, { 2, 1, 1 } };
    for (const auto &c : cases)
        EXPECT_EQ(geometry::lifeFraction(c.life, c.maxLife), c.fraction) << c.life << "/" << c.maxLife;
}

TEST(ArcadeSceneGeometry, AParticleIsADashAlongItsVelocity)
{
    const QPointF pos(50, 40);
    // Standing still: a horizontal dash, 7 long when fresh and 3 when spent or past its life.
    EXPECT_EQ(geometry::particleSegment(pos, QPointF(0, 0), 1, 1), QLineF(46.5, 40, 53.5, 40));
    EXPECT_EQ(geometry::particleSegment(pos, QPointF(0, 0), 0, 1), QLineF(48.5, 40, 51.5, 40));
    EXPECT_EQ(geometry::particleSegment(pos, QPointF(0, 0), -0.5, 1), QLineF(48.5, 40, 51.5, 40));
    // Half the life left gives a length of 3 + 4 · 0.5 = 5, centred on the position. The speed of
    // 8 does not lengthen the dash; the velocity only turns it, with p1 behind at 42.5 and p2
    // ahead at 37.5.
    const QLineF moving = geometry::particleSegment(pos, QPointF(0, -8), 0.5, 1);
    EXPECT_NEAR(moving.p1().x(), 50, 1e-12);
    EXPECT_NEAR(moving.p1().y(), 42.5, 1e-12);
    EXPECT_NEAR(moving.p2().y(), 37.5, 1e-12);
    const QLineF diagonal = geometry::particleSegment(pos, QPointF(3, 4), 1, 1);
    EXPECT_NEAR(diagonal.length(), 7, 1e-12);
    EXPECT_NEAR(diagonal.center().x(), 50, 1e-12);
    EXPECT_NEAR(diagonal.dx() / diagonal.dy(), 0.75, 1e-12);
}

TEST(ArcadeSceneGeometry, TheShipBlinksOnlyWhileInvulnerable)
{
    // Without invulnerability the clock has no effect. With it the samples sit close to the
    // changes: dim at 0.12, bright from 0.13 to 0.25, dim again at 0.27.
    const struct {
        bool invulnerable;
        double clock, opacity;
    } cases[] = { { false, 0, 0.9 }, { false, 0.1, 0.9 }, { false, 7.2, 0.9 }, { true, 0, 0.25 }, { true, 0.12, 0.25 },
        { true, 0.13, 0.85 }, { true, 0.25, 0.85 }, { true, 0.27, 0.25 }, { true, 1.5, 0.85 }, { true, 1.4, 0.25 } };
    for (const auto &c : cases)
        EXPECT_EQ(geometry::shipOpacity(c.invulnerable, c.clock), c.opacity) << c.invulnerable << " at " << c.clock;
}

TEST(ArcadeSceneGeometry, TheShipTurnsItsHullAndFlameWithItsAngle)
{
    const QPointF at(100, 100);
    // At angle 0 the nose is 15 ahead of the position, the wings 10 behind and 9 to either side,
    // and the notch 4 behind. The flame starts at that notch and ends 17 behind.
    const QPolygonF right = geometry::shipHull(at, 0);
    EXPECT_EQ(right, QPolygonF({ QPointF(115, 100), QPointF(90, 91), QPointF(96, 100), QPointF(90, 109) }));
    EXPECT_EQ(geometry::shipFlame(at, 0), QLineF(96, 100, 83, 100));
    // Heading down the screen (angles grow clockwise): the nose below, the right wing to the left.
    const QPolygonF down = geometry::shipHull(at, M_PI / 2);
    EXPECT_NEAR(down[0].x(), 100, 1e-9);
    EXPECT_NEAR(down[0].y(), 115, 1e-9);
    // A quarter turn maps an offset (x, y) to (-y, x). The right wing at (-10, 9) becomes (-9,
    // -10), hence (91, 90), and the flame's tip at (-17, 0) becomes (0, -17), hence y = 83.
    EXPECT_NEAR(down[3].x(), 91, 1e-9);
    EXPECT_NEAR(down[3].y(), 90, 1e-9);
    const QLineF flame = geometry::shipFlame(at, M_PI / 2);
    EXPECT_NEAR(flame.p2().y(), 83, 1e-9);
}

} // namespace
} // namespace zarvo
