#include "core/RelativeTimeTicker.h"

#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(RelativeTimeTicker, BeatsOnceAnIntervalOnTheSchedulersClockUntilItIsGone)
{
    VirtualScheduler scheduler;
    auto ticker = std::make_unique<RelativeTimeTicker>(scheduler);
    EXPECT_EQ(&ticker->clock(), &scheduler);
    QSignalSpy beats(ticker.get(), &RelativeTimeTicker::ticked);
    scheduler.advance(RelativeTimeTicker::kDefaultIntervalMs - 1);
    EXPECT_EQ(beats.size(), 0);
    scheduler.advance(1);
    EXPECT_EQ(beats.size(), 1);
    scheduler.advance(3 * RelativeTimeTicker::kDefaultIntervalMs);
    EXPECT_EQ(beats.size(), 4);

    ticker.reset();
    scheduler.advance(10 * RelativeTimeTicker::kDefaultIntervalMs);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
} // namespace zarvo
