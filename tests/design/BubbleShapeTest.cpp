/*
 * Checks the measures and outline of a speech bubble with its tail on the left, on the right or
 * absent. geometry() turns a rectangle, a tail side and a wished radius into a body, capped
 * measures and a list of path steps, which are compared with outlines worked out by hand. path()
 * is checked for staying within the rectangle. A tail takes 6 of the width on its side, and y
 * grows downwards.
 */
#include "design/BubbleShape.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

using K = BubblePathElement::Kind;

std::string describe(const BubblePathElement &e)
{
    return "(" + std::to_string(e.to.x()) + "," + std::to_string(e.to.y()) + ") ctl ("
        + std::to_string(e.control.x()) + "," + std::to_string(e.control.y()) + ")";
}

// Compares step by step, with room for rounding. A control point means something only for a curve,
// so the other steps leave it empty and it is not compared.
void expectOutline(
    const std::vector<BubblePathElement> &actual, const std::vector<BubblePathElement> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << "step " << i;
        EXPECT_NEAR(actual[i].to.x(), expected[i].to.x(), 1e-9) << "step " << i << " " << describe(actual[i]);
        EXPECT_NEAR(actual[i].to.y(), expected[i].to.y(), 1e-9) << "step " << i << " " << describe(actual[i]);
        if (expected[i].kind == K::quadTo) {
            EXPECT_NEAR(actual[i].control.x(), expected[i].control.x(), 1e-9) << "step " << i;
            EXPECT_NEAR(actual[i].control.y(), expected[i].control.y(), 1e-9) << "step " << i;
        }
    }
}

TEST(BubbleShape, OutgoingTailOnABubbleThirtyHigh)
{
    // Body 0..94 × 10..40, c = 15 (half the height), a = 8 and b = 7 (both capped).
    const BubbleGeometry g = BubbleShape::geometry(QRectF(0, 10, 100, 30), BubbleTail::outgoing, 18);
    EXPECT_EQ(g.body, QRectF(0, 10, 94, 30));
    EXPECT_DOUBLE_EQ(g.cornerRadius, 15);
    EXPECT_DOUBLE_EQ(g.tailRise, 8);
    EXPECT_DOUBLE_EQ(g.tailHeight, 7);
    // Runs clockwise from the end of the top-left corner. The top-right corner ends at 10 + 15 =
    // 25 and the tail starts at that same height, so the line between them has no length, yet it
    // stays a step of its own.
    expectOutline(g.elements,
        {
            { K::moveTo, { 15, 10 }, {} },
            { K::lineTo, { 79, 10 }, {} },
            { K::quadTo, { 94, 25 }, { 94, 10 } },
            { K::lineTo, { 94, 25 }, {} }, // 40 − 7 − 8
            { K::quadTo, { 99, 38 }, { 96, 33 } },
            { K::quadTo, { 84, 40 }, { 90, 40 } },
            { K::lineTo, { 15, 40 }, {} },
            { K::quadTo, { 0, 25 }, { 0, 40 } },
            { K::lineTo, { 0, 25 }, {} },
            { K::quadTo, { 15, 10 }, { 0, 10 } },
            { K::close, {}, {} },
        });
}

TEST(BubbleShape, IncomingTailMirrorsTheOutgoingOne)
{
    // Each x becomes 100 − x, so the tip moves from 99 to 1, and y is 10 less because this
    // rectangle starts at 0. The walk still runs clockwise, so the tail now comes after the bottom
    // edge and is traced from the bottom up.
    const BubbleGeometry g = BubbleShape::geometry(QRectF(0, 0, 100, 30), BubbleTail::incoming, 18);
    EXPECT_EQ(g.body, QRectF(6, 0, 94, 30));
    expectOutline(g.elements,
        {
            { K::moveTo, { 21, 0 }, {} },
            { K::lineTo, { 85, 0 }, {} },
            { K::quadTo, { 100, 15 }, { 100, 0 } },
            { K::lineTo, { 100, 15 }, {} },
            { K::quadTo, { 85, 30 }, { 100, 30 } },
            { K::lineTo, { 16, 30 }, {} },
            { K::quadTo, { 1, 28 }, { 10, 30 } },
            { K::quadTo, { 6, 15 }, { 4, 23 } },
            { K::lineTo, { 6, 15 }, {} },
            { K::quadTo, { 21, 0 }, { 6, 0 } },
            { K::close, {}, {} },
        });
    // The tip sits 5 pt beyond the body, 1 pt inside the outer edge, 2 pt above the bottom.
    EXPECT_EQ(g.elements[6].to, QPointF(1, 28));
}

TEST(BubbleShape, MeasuresAcrossSizesAndRadii)
{
    struct Case {
        const char *what;
        QRectF rect;
        BubbleTail tail;
        double radius;
        double bodyWidth, c, a, b;
    };
    // The radius is capped at half the height, so 12 high gives 6. A width of 4 − 6 is held at 0,
    // which leaves no radius either, while the tail keeps its full 8 and 7. Only the short bubble
    // shrinks them.
    const Case cases[] = {
        { "short bubble", QRectF(0, 0, 80, 12), BubbleTail::outgoing, 18, 74, 6, 5.4, 4.2 },
        { "narrower than the gutter", QRectF(0, 0, 4, 30), BubbleTail::incoming, 18, 0, 0, 8, 7 },
        { "square corners", QRectF(0, 0, 60, 40), BubbleTail::outgoing, 0, 54, 0, 8, 7 },
        { "small radius kept", QRectF(0, 0, 200, 60), BubbleTail::incoming, 10, 194, 10, 8, 7 },
        { "no tail takes the whole rectangle", QRectF(0, 0, 50, 30), BubbleTail::none, 18, 50, 15, 0, 0 },
    };
    for (const Case &c : cases) {
        const BubbleGeometry g = BubbleShape::geometry(c.rect, c.tail, c.radius);
        EXPECT_DOUBLE_EQ(g.body.width(), c.bodyWidth) << c.what;
        EXPECT_DOUBLE_EQ(g.cornerRadius, c.c) << c.what;
        EXPECT_NEAR(g.tailRise, c.a, 1e-9) << c.what;
        EXPECT_NEAR(g.tailHeight, c.b, 1e-9) << c.what;
        EXPECT_EQ(g.elements.empty(), c.tail == BubbleTail::none) << c.what;
    }
    // The short bubble's tail still leaves the side 9.6 pt above the bottom.
    const BubbleGeometry shortBubble = BubbleShape::geometry(QRectF(0, 0, 80, 12), BubbleTail::outgoing, 18);
    // Step 3 is the line along the side to the tail. It ends at 12 − 5.4 − 4.2 = 2.4, higher than
    // the 6 that the corner radius takes up.
    EXPECT_NEAR(12 - shortBubble.elements[3].to.y(), 9.6, 1e-9);
}

TEST(BubbleShape, PathStaysInsideItsRectangleExceptTheTailTip)
{
    for (BubbleTail tail : { BubbleTail::incoming, BubbleTail::outgoing, BubbleTail::none }) {
        const QRectF r(0, 0, 120, 40);
        const QPainterPath p = BubbleShape::path(r, tail, 18);
        // QRectF::contains counts the edges as inside, so a body that fills the whole rectangle
        // passes.
        EXPECT_TRUE(r.contains(p.boundingRect())) << toString(tail).toStdString();
        EXPECT_TRUE(p.contains(QPointF(60, 20)));
    }
    EXPECT_EQ(bubbleTailFromString(QStringLiteral("outgoing")), BubbleTail::outgoing);
    EXPECT_EQ(bubbleTailFromString(QStringLiteral("left")), std::nullopt);
}

} // namespace
} // namespace zarvo
