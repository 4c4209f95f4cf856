/*
 * Drives a Debouncer on a virtual clock, so the times are exact and no test sleeps. Triggers are
 * placed at chosen moments, the clock is moved on, and the recorded firing times are compared.
 */
#include "core/Debouncer.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zarvo;

TEST(Debouncer, FiresOnceAfterTheQuietPeriodOfEachBurst)
{
    struct Case {
        const char *name;
        qint64 quietMs;
        std::vector<qint64> triggersAt;
        std::vector<qint64> expectedFiresAt;
    };
    // Each trigger restarts the wait, so the burst fires at 340 + 150 = 490. In the third case the
    // run due at 160 happens before the trigger at 160, which then starts a new wait until 310.
    const std::vector<Case> cases {
        { "single", 150, { 0 }, { 150 } },
        { "burst closer than the quiet period", 150, { 0, 100, 200, 340 }, { 490 } },
        { "two bursts", 150, { 0, 10, 160, 400 }, { 160, 310, 550 } },
        { "trigger exactly at the deadline runs the first", 500, { 0, 500 }, { 500, 1000 } },
        { "continuous events postpone", 500, { 0, 400, 800, 1200, 1600, 2000 }, { 2500 } },
    };
    for (const Case &c : cases) {
        VirtualScheduler scheduler;
        std::vector<qint64> fires;
        Debouncer debouncer(scheduler, c.quietMs, [&] { fires.push_back(scheduler.elapsedMs()); });
        for (qint64 at : c.triggersAt) {
            // Trigger times are absolute but advance takes a step, so they must be listed in
            // ascending order.
            scheduler.advance(at - scheduler.elapsedMs());
            debouncer.trigger();
        }
        scheduler.advance(10000);
        EXPECT_EQ(fires, c.expectedFiresAt) << c.name;
        EXPECT_FALSE(debouncer.isPending()) << c.name;
    }
}

TEST(Debouncer, CancelOrDestructionDropsThePendingRun)
{
    VirtualScheduler scheduler;
    int fires = 0;
    Debouncer kept(scheduler, 500, [&] { ++fires; });
    kept.trigger();
    scheduler.advance(499);
    EXPECT_TRUE(kept.isPending());
    kept.cancel();
    EXPECT_FALSE(kept.isPending());

    auto dropped = std::make_unique<Debouncer>(scheduler, 500, [&] { ++fires; });
    dropped->trigger();
    dropped.reset();
    scheduler.advance(10000);
    EXPECT_EQ(fires, 0);
    // Nothing may stay queued: a leftover callback could reach a destroyed debouncer.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(Debouncer, TheActionMayTriggerAgainOrDestroyTheDebouncer)
{
    VirtualScheduler scheduler;
    std::vector<qint64> fires;
    std::unique_ptr<Debouncer> debouncer;
    // The pointer is captured by reference because it is still null while the debouncer is being
    // built. The third run destroys the debouncer from inside its own action, so the lambda does
    // nothing after the reset.
    debouncer = std::make_unique<Debouncer>(scheduler, 100, [&] {
        fires.push_back(scheduler.elapsedMs());
        if (fires.size() < 3)
            debouncer->trigger();
        else
            debouncer.reset();
    });
    debouncer->trigger();
    scheduler.advance(10000);
    EXPECT_EQ(fires, (std::vector<qint64> { 100, 200, 300 }));
    EXPECT_EQ(debouncer, nullptr);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}
