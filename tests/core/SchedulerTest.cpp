/*
 * Checks one set of timer rules on two schedulers: a virtual one, whose time moves only when the
 * test advances it, and one driven by the Qt event loop. The virtual tests can therefore name
 * exact due times and counts, while the Qt tests wait for a condition and check only what ran.
 * Both cover repeating timers, cancelling by id and timers bound to a QObject that dies first.
 */
#include "core/QtScheduler.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zarvo;

TEST(VirtualScheduler, RunsDueTimersInTimeOrderWithTheClockAtEachDueTime)
{
    VirtualScheduler scheduler;
    const QDateTime start = scheduler.now();
    std::vector<std::pair<QString, qint64>> runs;
    // The name is copied into the callback, because the parameter is gone by the time the timer
    // runs.
    auto record
        = [&](const QString &name) { return [&, name] { runs.emplace_back(name, scheduler.elapsedMs()); }; };
    scheduler.schedule(300, record("c"));
    scheduler.schedule(100, record("a1"));
    scheduler.schedule(100, record("a2")); // same moment: scheduling order
    scheduler.schedule(200, [&] {
        runs.emplace_back("b", scheduler.elapsedMs());
        scheduler.schedule(0, record("b+0")); // due now: still within this step
        scheduler.schedule(50, record("b+50")); // due at 250: within this step
        scheduler.schedule(500, record("b+500")); // due at 700: a later step
    });
    scheduler.schedule(-20, record("negative")); // counts as 0

    scheduler.advance(0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, "negative");

    scheduler.advance(400);
    const std::vector<std::pair<QString, qint64>> expected { { "negative", 0 }, { "a1", 100 }, { "a2", 100 },
        { "b", 200 }, { "b+0", 200 }, { "b+50", 250 }, { "c", 300 } };
    EXPECT_EQ(runs, expected);
    EXPECT_EQ(scheduler.elapsedMs(), 400);
    EXPECT_EQ(scheduler.now(), start.addMSecs(400));
    // Only "b+500" is left: scheduled at 200 it is due at 700, which is 300 ms after the present
    // 400.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    EXPECT_EQ(scheduler.msUntilNext(), 300);

    scheduler.advance(299);
    EXPECT_EQ(runs.size(), expected.size());
    scheduler.advance(1);
    EXPECT_EQ(runs.back(), std::make_pair(QString("b+500"), qint64(700)));
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_FALSE(scheduler.msUntilNext().has_value());
}

TEST(VirtualScheduler, RepeatingTimersAndCancellationFromInsideCallbacks)
{
    VirtualScheduler scheduler;
    int ticks = 0;
    int victimRuns = 0;
    int zeroIntervalRuns = 0;
    // Declared ahead of the call that fills it, since the callback reads it by reference and first
    // runs after scheduleRepeating() has returned.
    TimerId self;
    // Due at 350, after the third tick at 300 cancels it, so it must never run.
    TimerId victim = scheduler.schedule(350, [&] { ++victimRuns; });
    self = scheduler.scheduleRepeating(100, [&] {
        ++ticks;
        EXPECT_TRUE(scheduler.isActive(self)); // a repeating timer stays active while it runs
        if (ticks == 3) {
            scheduler.cancel(victim); // another timer, still pending
            scheduler.cancel(self);
            scheduler.cancel(self); // twice: ignored
            scheduler.cancel(TimerId {}); // nothing: ignored
        }
    });
    const TimerId zero = scheduler.scheduleRepeating(0, [&] { ++zeroIntervalRuns; }); // at least 1 ms

    scheduler.advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(victimRuns, 0);
    EXPECT_FALSE(scheduler.isActive(self));
    EXPECT_FALSE(scheduler.isActive(victim));
    EXPECT_EQ(zeroIntervalRuns, 1000);

    // A single-shot timer is no longer active while its callback runs; cancelling it there is harmless.
    TimerId once;
    // Starts as true so that the check below also fails if the callback never ran.
    bool activeInside = true;
    once = scheduler.schedule(10, [&] {
        activeInside = scheduler.isActive(once);
        scheduler.cancel(once);
    });
    scheduler.cancel(zero);
    scheduler.advance(10);
    EXPECT_FALSE(activeInside);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(VirtualScheduler, TimersOfADestroyedContextNeverRun)
{
    VirtualScheduler scheduler;
    auto owner = std::make_unique<QObject>();
    int runs = 0;
    scheduler.schedule(100, owner.get(), [&] { ++runs; });
    scheduler.scheduleRepeating(50, owner.get(), [&] { ++runs; });
    scheduler.schedule(100, nullptr, [&] { runs += 100; }); // a null context is no guard
    // At 60 ms only the repeating timer has run, once at 50.
    scheduler.advance(60);
    EXPECT_EQ(runs, 1);

    owner.reset();
    // Destroying the owner takes both its timers off the pending count without any advance. The
    // one with the null context stays and later adds its 100 to the 1 already counted.
    EXPECT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(1000);
    EXPECT_EQ(runs, 101);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(VirtualScheduler, WallClockJumpsDoNotFireTimers)
{
    VirtualScheduler scheduler;
    int runs = 0;
    scheduler.schedule(1000, [&] { ++runs; });
    const QDateTime later = scheduler.now().addDays(3);
    // Moves the wall clock but not the elapsed time. Timers are due by elapsed time, so the one
    // set for 1000 ms still needs the full advance below.
    scheduler.setNow(later);
    scheduler.runDue();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(scheduler.now(), later);
    EXPECT_EQ(scheduler.elapsedMs(), 0);
    scheduler.advance(1000);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scheduler.now(), later.addSecs(1));
    EXPECT_EQ(scheduler.now().timeSpec(), Qt::UTC);
}

// The real scheduler, on short real delays; only order and guarding are asserted, never timing.
TEST(QtScheduler, RunsCallbacksFromTheEventLoopAndHonoursCancelAndContext)
{
    QtScheduler scheduler;
    QStringList runs;
    auto owner = std::make_unique<QObject>();
    scheduler.schedule(0, [&] { runs << "zero"; });
    EXPECT_TRUE(runs.isEmpty()); // never from inside schedule()
    const TimerId cancelled = scheduler.schedule(5, [&] { runs << "cancelled"; });
    scheduler.schedule(5, owner.get(), [&] { runs << "dead owner"; });
    TimerId repeating;
    int ticks = 0;
    repeating = scheduler.scheduleRepeating(1, [&] {
        if (++ticks == 3) {
            scheduler.cancel(repeating);
            runs << "repeated";
        }
    });
    scheduler.schedule(20, [&] { runs << "last"; });
    EXPECT_TRUE(scheduler.isActive(cancelled));
    scheduler.cancel(cancelled);
    EXPECT_FALSE(scheduler.isActive(cancelled));
    // The event loop hasn't run since the timers were set, so neither the cancelled one nor the
    // owner's can have fired yet.
    owner.reset();

    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.contains("last") && runs.contains("repeated"); }, 5000));
    // Gives a timer that should be dead the chance to run and spoil the list or the tick count.
    QTest::qWait(10);
    EXPECT_EQ(runs.first(), "zero");
    // "last" and "repeated" may come in either order on real timers, so the list is sorted before
    // it is compared.
    runs.sort();
    EXPECT_EQ(runs.join(','), "last,repeated,zero");
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(scheduler.isActive(repeating));
    EXPECT_EQ(scheduler.now().timeSpec(), Qt::UTC);
}

TEST(QtScheduler, ACallbackMayDestroyItsOwnContext)
{
    QtScheduler scheduler;
    auto *owner = new QObject;
    QPointer<QObject> guard(owner);
    bool ran = false;
    // The context dies while its own callback is still running. The callback sets its flag first
    // and touches nothing after the delete; a second tick would delete the same object again.
    scheduler.scheduleRepeating(1, owner, [&] {
        ran = true;
        delete owner;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran && !guard; }, 5000));
    QTest::qWait(10); // a repeating timer of a dead owner must not tick again
}
