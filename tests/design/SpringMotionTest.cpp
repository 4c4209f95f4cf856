#include "design/SpringMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo {
namespace {

TEST(SpringMotion, ResponseAndDampingFractionBecomeTheStepFigures)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double response, fraction;
        double spring, damping;
    };
    const Case cases[] = {
        { 0.28, 0.86, 8.0568, 0.6175 }, // a card opening
        { 0.32, 0.86, 6.1685, 0.5404 }, // the draft rows' spring, tuned by hand to 6.2 and 0.54
        { 0.5, 1.0, 2.5266, 0.4021 }, // critically damped
        { 0.28, -0.3, 8.0568, 0 }, // a negative fraction does not push
        { 0.28, nan, 8.0568, 0 },
        { 0, 0.86, 0, 0 }, // no response: no spring, the value jumps
        { -1, 0.86, 0, 0 },
        { inf, 0.86, 0, 0 },
        { nan, 0.86, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.response << " " << c.fraction);
        const SpringMotion::Parameters p = SpringMotion::forResponse(c.response, c.fraction);
        EXPECT_NEAR(p.spring, c.spring, 1e-3);
        EXPECT_NEAR(p.damping, c.damping, 1e-3);
    }
}

// Stepped the way the animation steps, the card spring comes within 2 % of its end before one
// response has passed and never swings past it by more than 1 %.
TEST(SpringMotion, TheSteppedSpringSettlesWithinItsResponse)
{
    const SpringMotion::Parameters p = SpringMotion::forResponse(0.28, 0.86);
    double value = 0;
    double velocity = 0;
    double peak = 0;
    double settledAt = -1;
    for (int step = 1; step <= 200; ++step) {
        velocity += p.spring * (1 - value) - p.damping * velocity;
        value += velocity * SpringMotion::stepSeconds;
        peak = std::max(peak, value);
        if (settledAt < 0 && std::abs(1 - value) < 0.02)
            settledAt = step * SpringMotion::stepSeconds;
    }
    EXPECT_GT(settledAt, 0.1);
    EXPECT_LT(settledAt, 0.28);
    EXPECT_LT(peak, 1.01);
    EXPECT_NEAR(value, 1.0, 1e-6);
}

} // namespace
} // namespace zarvo
