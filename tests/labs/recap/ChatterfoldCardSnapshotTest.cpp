/*
 * Checks how a card's rectangle in points becomes a pixel rectangle inside a window grab, and how
 * that part is cut out as an image that keeps the grab's pixel ratio. One test runs a table of
 * rectangles through pixelRect; the other paints a red card on a black grab and looks at the
 * corners of what crop returns.
 */
#include "labs/recap/ChatterfoldCardSnapshot.h"

#include <QColor>
#include <QPainter>
#include <gtest/gtest.h>

#include <limits>

namespace zarvo {
namespace {

TEST(ChatterfoldCardSnapshot, RoundsTheCardOutwardAndScalesItByThePixelRatio)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    struct Case {
        const char *name;
        QRectF card;
        qreal ratio;
        std::optional<QRect> expected;
    };
    const QSize grab(400, 300);
    // At ratio 2 the rounding comes before the scaling: x 10.2 to 40.2 becomes 10 to 41 points, 31
    // wide, then 62 pixels. Scaling first would give 20.4 to 80.4, rounded to 61.
    const std::vector<Case> cases {
        { "whole points", QRectF(10, 20, 30, 40), 1, QRect(10, 20, 30, 40) },
        { "fractions round outward", QRectF(10.2, 20.7, 30, 40), 1, QRect(10, 20, 31, 41) },
        { "double density", QRectF(10.2, 20.7, 30, 40), 2, QRect(20, 40, 62, 82) },
        { "a card past the edge is clipped", QRectF(380, 290, 50, 50), 1, QRect(380, 290, 20, 10) },
        { "no width", QRectF(10, 10, 0, 40), 1, std::nullopt },
        { "negative height", QRectF(10, 10, 40, -5), 1, std::nullopt },
        { "off the window", QRectF(500, 10, 40, 40), 1, std::nullopt },
        { "not a number", QRectF(nan, 10, 40, 40), 1, std::nullopt },
        { "no pixel ratio", QRectF(10, 10, 40, 40), 0, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The grab size is in pixels, so it doubles along with the ratio.
        EXPECT_EQ(ChatterfoldCardSnapshot::pixelRect(c.card, c.ratio, c.ratio == 2 ? grab * 2 : grab), c.expected);
    }
}

TEST(ChatterfoldCardSnapshot, CutsTheCardOutOfAGrabAtItsOwnResolution)
{
    // At ratio 2 these pixels stand for 100 by 80 points.
    QImage window(200, 160, QImage::Format_ARGB32_Premultiplied);
    window.setDevicePixelRatio(2);
    window.fill(Qt::black);
    {
        QPainter painter(&window);
        painter.fillRect(QRectF(10, 10, 40, 30), Qt::red); // in points
    }
    const std::optional<QImage> card = ChatterfoldCardSnapshot::crop(window, QRectF(10, 10, 40, 30));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->size(), QSize(80, 60));
    EXPECT_EQ(card->devicePixelRatio(), 2);
    EXPECT_EQ(QColor(card->pixel(0, 0)), QColor(Qt::red));
    // The last pixel of 80 by 60: a cut shifted or too large by one pixel would show black here.
    EXPECT_EQ(QColor(card->pixel(79, 59)), QColor(Qt::red));
    EXPECT_FALSE(ChatterfoldCardSnapshot::crop(QImage(), QRectF(0, 0, 10, 10)).has_value());
}

} // namespace
} // namespace zarvo
