#include "labs/recap/KeldaraGrain.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(KeldaraGrain, PutsADotEveryFifteenPointsUpToAndIncludingTheEdges)
{
    struct Case {
        QSizeF size;
        size_t dots;
    };
    const std::vector<Case> cases {
        { QSizeF(0, 0), 1 },
        { QSizeF(30, 30), 9 },
        { QSizeF(29.9, 15), 4 },
        { QSizeF(14.9, 100), 7 },
        { QSizeF(-5, -5), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(KeldaraGrain::dots(c.size).size(), c.dots);
    }
    // Each dot's square: 1.2 points, its top-left corner 2 points left of and 2 below the grid point.
    const std::vector<QRectF> dots = KeldaraGrain::dots(QSizeF(30, 30));
    EXPECT_EQ(dots.front(), QRectF(-2, 2, 1.2, 1.2));
    EXPECT_EQ(dots.back(), QRectF(28, 32, 1.2, 1.2));
}

} // namespace
} // namespace zarvo
