/*
 * Exercises the asteroids model without a window, real time or real chance. A Game bundles
 * in-memory defaults, a virtual scheduler and scripted random draws with the model they feed. Most
 * tests place the ship and rocks themselves and call step() by hand, so distances and tick counts
 * can be worked out exactly; the scheduler is advanced only where the running tick is under test.
 * Score and high score are checked in the model and in the defaults it saves to.
 */
#include "labs/keeptabs/ArcadeAsteroidsModel.h"

#include "platform/InMemoryDefaults.h"

#include "support/VirtualScheduler.h"

#include <deque>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Chance that the test decides: each draw takes the next fraction of its range (0.5 when none is
// queued), each coin the next queued answer (heads when none is).
class ScriptedRandom final : public ArcadeRandom {
public:
    std::deque<double> fractions;
    std::deque<bool> coins;
    // Tests change this to steer the draws that have no queued fraction; 0 makes such a draw
    // return its lower bound.
    double fallback = 0.5;
    double uniform(double lo, double hi) override { return lo + next() * (hi - lo); }
    double uniformOpen(double lo, double hi) override { return lo + next() * (hi - lo); }
    // Truncates after scaling: for 0 to 10 a fraction of 0.5 gives 5, and hi itself comes out only
    // for a fraction of 1.
    int integer(int lo, int hi) override { return lo + int(next() * (hi - lo)); }
    bool coin() override
    {
        if (coins.empty())
            return true;
        const bool c = coins.front();
        coins.pop_front();
        return c;
    }

private:
    double next()
    {
        if (fractions.empty())
            return fallback;
        const double f = fractions.front();
        fractions.pop_front();
        return f;
    }
};

// Member order matters: random must exist before the model is built, and the defaults and
// scheduler must outlive the model that refers to them. The model owns the random source, so the
// raw pointer here is for scripting only and must not be deleted.
struct Game {
    InMemoryDefaults defaults;
    VirtualScheduler scheduler;
    ScriptedRandom *random = new ScriptedRandom;
    ArcadeAsteroidsModel model { defaults, scheduler, std::unique_ptr<ArcadeRandom>(random) };

    // Sets only the place and the radius and leaves the other values at zero, so a test can reckon
    // with a rock that stays put.
    ArcadeAsteroidsModel::Rock rock(QPointF pos, double radius)
    {
        return { QUuid::createUuid(), pos, QPointF(0, 0), radius, 0, 0, 0 };
    }
};

TEST(ArcadeAsteroidsModel, AFreshFieldCentresTheShipAndPlacesFourRocks)
{
    Game g;
    g.model.start(360, 286);
    EXPECT_EQ(g.model.shipPos(), QPointF(180, 143));
    EXPECT_DOUBLE_EQ(g.model.shipAngle(), -M_PI / 2);
    ASSERT_EQ(g.model.rocks().size(), 4);
    const auto &first = g.model.rocks().first();
    EXPECT_TRUE(QRectF(0, 0, 360, 286).contains(first.pos)) << "the first rock lies anywhere inside";
    for (int i = 1; i < 4; ++i) {
        const auto &r = g.model.rocks().at(i);
        EXPECT_FALSE(QRectF(0, 0, 360, 286).contains(r.pos)) << "rock " << i << " starts beyond an edge";
    }
    EXPECT_TRUE(g.model.isRunning());
    // The tick runs on the scheduler at about 60 per second.
    const double before = g.model.clock();
    // A second holds 62 whole ticks of 16 ms (992 ms), each of which moves the clock on by kDt.
    g.scheduler.advance(1000);
    EXPECT_NEAR(g.model.clock() - before, 62 * ArcadeAsteroidsModel::kDt, 1e-9);
    g.model.stop();
    g.scheduler.advance(1000);
    EXPECT_NEAR(g.model.clock() - before, 62 * ArcadeAsteroidsModel::kDt, 1e-9) << "a stopped game does not tick";
}

TEST(ArcadeAsteroidsModel, RocksSplitByRadiusAndEveryShatterScores)
{
    struct Case {
        double radius;
        std::vector<double> fragments;
    };
    // Each fragment has 0.58 of the rock's radius: 28 gives 16.24, and 16.24 gives 9.4192. A rock
    // of 12.76 is too small to split and just vanishes, yet it still scores.
    const Case cases[] = { { 28, { 16.24, 16.24 } }, { 16.24, { 9.4192, 9.4192 } }, { 22, { 12.76, 12.76 } }, { 12.76, {} } };
    for (const Case &c : cases) {
        Game g;
        g.random->fallback = 0; // refilled rocks get radius 16, far from the ship
        g.model.placeShip(QPointF(30, 143), QPointF(0, 0), 0);
        g.model.mutableRocks() = { g.rock(QPointF(80, 143), c.radius) };
        g.model.fire(); // nose at 46, the shot flies right at 6 points per tick
        // Five ticks are enough for the smallest rock: its near edge is at 80 - 12.76 = 67.24, and
        // the shot stands at 46 + 4 * 6 = 70 after the fourth.
        for (int i = 0; i < 5; ++i)
            g.model.step();
        int fragments = 0;
        for (const auto &r : g.model.rocks()) {
            EXPECT_GT(std::abs(r.radius - c.radius), 1e-6) << "the rock itself is gone";
            // Fragments are told from refilled rocks by their exact radius: a refill of 16 is not
            // a 16.24 fragment.
            if (!c.fragments.empty() && std::abs(r.radius - c.fragments.front()) < 1e-9)
                ++fragments;
        }
        EXPECT_EQ(fragments, int(c.fragments.size())) << c.radius;
        EXPECT_EQ(g.model.score(), 1) << c.radius;
        EXPECT_EQ(g.defaults.value(ArcadeAsteroidsModel::kScoreKey)->toInt(), 1);
        EXPECT_EQ(g.model.highScore(), 1);
        EXPECT_TRUE(g.model.shots().isEmpty());
    }
}

TEST(ArcadeAsteroidsModel, TwoShotsOnOneRockScoreOnce)
{
    Game g;
    g.model.placeShip(QPointF(50, 143), QPointF(0, 0), 0);
    g.model.mutableRocks() = { g.rock(QPointF(75, 143), 12) };
    // With no step between them both shots start at the nose, x 66, and reach the rock (63 to 87)
    // in the same tick. The rock may count once, though both shots are used up.
    g.model.fire();
    g.model.fire();
    g.model.step();
    EXPECT_EQ(g.model.score(), 1);
    EXPECT_TRUE(g.model.shots().isEmpty());
}

TEST(ArcadeAsteroidsModel, ShootingAFriendCostsAPoint)
{
    Game g;
    g.model.setReduceMotion(true);
    g.model.setFriends({ { "p", "P", ArcadeOrbitStatus::due, 0, 0 } });
    // The orbit centre is 0.47 * 360 = 169.2 across and 0.51 * 286 = 145.86 down, so a lone friend
    // sits 86.4 to its right. Reduce Motion keeps the friend there.
    EXPECT_NEAR(g.model.friendPosition(0, 1, 360, 286).x(), 255.6, 1e-9);
    EXPECT_NEAR(g.model.friendPosition(0, 1, 360, 286).y(), 145.86, 1e-9);
    g.model.start(360, 286);
    // Stopped at once, so that the step() calls below are what moves the game.
    g.model.stop();
    g.model.mutableRocks().clear();
    // The nose is at 241, so two ticks bring the shot to 253, within 2.6 points of the friend.
    g.model.placeShip(QPointF(225, 145.86), QPointF(0, 0), 0);
    g.model.fire();
    g.model.step();
    g.model.step();
    EXPECT_EQ(g.model.score(), -1);
    EXPECT_EQ(g.model.highScore(), 0);
    ASSERT_FALSE(g.model.pops().isEmpty());
    EXPECT_EQ(g.model.pops().last().text, "-1");
    EXPECT_FALSE(g.model.pops().last().positive);
}

TEST(ArcadeAsteroidsModel, FriendsSpreadOverThreeRings)
{
    Game g;
    g.model.setReduceMotion(true);
    QList<ArcadeOrbitMarker> five;
    for (int i = 0; i < 5; ++i)
        five << ArcadeOrbitMarker { QString::number(i), "X", ArcadeOrbitStatus::inTouch, i, 0 };
    g.model.setFriends(five);
    // Friend 3 shares the radius of the lone friend above but lies half a turn round: 169.2 - 86.4
    // = 82.8.
    const QPointF third = g.model.friendPosition(3, 5, 360, 286);
    EXPECT_NEAR(third.x(), 82.8, 1e-9);
    EXPECT_NEAR(third.y(), 145.86, 1e-9);
}

TEST(ArcadeAsteroidsModel, ACrashResetsTheScoreAndGivesAGraceTime)
{
    Game g;
    g.defaults.setValue(ArcadeAsteroidsModel::kScoreKey, 7);
    g.defaults.setValue(ArcadeAsteroidsModel::kHighScoreKey, 9);
    // The saved score is read on construction, so a second model is built after the values are
    // stored; the one inside Game already exists by then.
    ArcadeAsteroidsModel model(g.defaults, g.scheduler, std::make_unique<ScriptedRandom>());
    EXPECT_EQ(model.score(), 7);
    model.resize(360, 286);
    model.placeShip(QPointF(100, 100), QPointF(0, 0), 0);
    model.mutableRocks() = { g.rock(QPointF(100, 110), 20) };
    model.step();
    EXPECT_EQ(model.score(), 0);
    EXPECT_EQ(g.defaults.value(ArcadeAsteroidsModel::kScoreKey)->toInt(), 0);
    EXPECT_EQ(model.highScore(), 9);
    EXPECT_EQ(model.shipPos(), QPointF(180, 143));
    EXPECT_FALSE(model.debris().isEmpty());
    // Within the grace time the ship passes through rocks.
    model.mutableRocks() = { g.rock(QPointF(180, 143), 20) };
    // Ninety ticks are 1.5 seconds of game time, spent in the middle of a rock.
    for (int i = 0; i < 90; ++i)
        model.step();
    EXPECT_TRUE(model.invulnerable());
    EXPECT_EQ(model.shipPos(), QPointF(180, 143));
    // A crash with a score of 0 writes nothing.
    g.defaults.remove(ArcadeAsteroidsModel::kScoreKey);
    for (int i = 0; i < 10; ++i)
        model.step();
    EXPECT_FALSE(g.defaults.value(ArcadeAsteroidsModel::kScoreKey).has_value());
}

TEST(ArcadeAsteroidsModel, SteeringThrustAndTheSpeedLimit)
{
    Game g;
    g.model.resize(4000, 4000);
    g.model.placeShip(QPointF(2000, 2000), QPointF(0, 0), 0);
    // No rocks in the way: the field is emptied before each tick.
    const auto tick = [&] {
        g.model.mutableRocks().clear();
        g.model.step();
    };
    g.model.held() = { ArcadeAsteroidsModel::Control::left, ArcadeAsteroidsModel::Control::right };
    tick();
    EXPECT_DOUBLE_EQ(g.model.shipAngle(), 0) << "both directions cancel out";
    g.model.held() = { ArcadeAsteroidsModel::Control::thrust };
    tick();
    // One tick of thrust adds 320 / 60 = 5.333, and drag then keeps 0.99 of it: 5.28.
    EXPECT_NEAR(g.model.shipVel().x(), 320.0 / 60 * 0.99, 1e-9);
    for (int i = 0; i < 600; ++i)
        tick();
    // Drag alone would let the speed settle near 528, so the limit of 260 is what holds it here.
    EXPECT_LE(std::hypot(g.model.shipVel().x(), g.model.shipVel().y()), 260 + 1e-9);
    EXPECT_GT(g.model.shipVel().x(), 250);
}

TEST(ArcadeAsteroidsModel, BoundedListsDropTheOldest)
{
    Game g;
    // No step runs between the shots, so none can leave by hitting or expiring; only the bound of
    // 24 can drop one.
    for (int i = 0; i < 25; ++i)
        g.model.fire();
    EXPECT_EQ(g.model.shots().size(), 24);
}

TEST(ArcadeAsteroidsModel, DifficultyRisesEveryTenSeconds)
{
    Game g;
    g.model.start(360, 286);
    g.model.stop();
    // 600 ticks at 60 per second are ten seconds: one rise, from four rocks to five.
    for (int i = 0; i < 600; ++i)
        g.model.step();
    EXPECT_EQ(g.model.targetRocks(), 5);
    EXPECT_NEAR(g.model.speedScale(), 1.12, 1e-9);
}

TEST(ArcadeAsteroidsModel, AResizeRecentresOnlyAnIdleShip)
{
    Game g;
    g.model.placeShip(QPointF(10, 10), QPointF(0, 0), 1);
    g.model.resize(500, 200);
    // Zero velocity counts as idle, so the ship moves to the middle of 500 by 200. With a velocity
    // of (5, 0) it keeps its place, and a size with a zero side is ignored.
    EXPECT_EQ(g.model.shipPos(), QPointF(250, 100));
    g.model.placeShip(QPointF(10, 10), QPointF(5, 0), 1);
    g.model.resize(600, 200);
    EXPECT_EQ(g.model.shipPos(), QPointF(10, 10));
    g.model.resize(0, 200);
    EXPECT_EQ(g.model.size(), QSizeF(600, 200));
}

} // namespace
} // namespace zarvo
