/*
 * Drives the hover state of the rail on virtual time. Entering starts a wait that expands the rail
 * when it ends; leaving cancels the wait and collapses the rail at once, unless edit mode holds it
 * open. The tests step to either side of the delay and count the signals, so both a missing and a
 * repeated change show up.
 */
#include "console/RailHoverMachine.h"

#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(RailHoverMachine, ExpandsAfterTheRestDelayAndCollapsesAtOnce)
{
    VirtualScheduler scheduler;
    RailHoverMachine rail(scheduler);
    QSignalSpy expanded(&rail, &RailHoverMachine::expandedChanged);

    // A pointer that crosses the rail faster than the delay never expands it.
    rail.pointerEntered();
    EXPECT_TRUE(rail.isWaiting());
    // One millisecond short of the delay.
    scheduler.advance(349);
    EXPECT_FALSE(rail.isExpanded());
    rail.pointerLeft();
    EXPECT_FALSE(rail.isWaiting());
    scheduler.advance(1000);
    EXPECT_FALSE(rail.isExpanded());
    EXPECT_EQ(expanded.count(), 0);

    // Every enter restarts the wait.
    rail.pointerEntered();
    scheduler.advance(200);
    rail.pointerEntered();
    scheduler.advance(200);
    EXPECT_FALSE(rail.isExpanded());
    // 200 + 150 ms since the second enter make the full 350, although 550 ms have passed since the
    // first.
    scheduler.advance(150);
    EXPECT_TRUE(rail.isExpanded());
    EXPECT_TRUE(rail.isHovered());
    EXPECT_EQ(expanded.count(), 1);

    rail.pointerLeft();
    EXPECT_FALSE(rail.isExpanded());
    EXPECT_EQ(expanded.count(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(RailHoverMachine, EditModeHoldsTheRailOpenAndKeepsTheHoverState)
{
    VirtualScheduler scheduler;
    RailHoverMachine rail(scheduler);

    rail.pointerEntered();
    scheduler.advance(RailHoverMachine::kExpandDelayMs);
    rail.toggleEditing();
    EXPECT_TRUE(rail.isExpanded());
    rail.pointerLeft();
    EXPECT_TRUE(rail.isExpanded()) << "editing keeps the done button within reach";
    EXPECT_FALSE(rail.isHovered());

    // Leaving edit mode returns to whatever the pointer state is now.
    rail.toggleEditing();
    EXPECT_FALSE(rail.isExpanded());

    rail.pointerEntered();
    scheduler.advance(RailHoverMachine::kExpandDelayMs);
    // Switching edit mode on and off while the pointer is still on the rail must not collapse it.
    rail.setEditing(true);
    rail.setEditing(false);
    EXPECT_TRUE(rail.isExpanded());

    QSignalSpy hovered(&rail, &RailHoverMachine::hoveredItemChanged);
    rail.setHoveredItem("history");
    // Setting the same item again sends no signal.
    rail.setHoveredItem("history");
    EXPECT_EQ(hovered.count(), 1);
    EXPECT_EQ(rail.hoveredItem(), "history");
}

TEST(RailHoverMachine, APendingExpansionDiesWithTheRail)
{
    VirtualScheduler scheduler;
    {
        RailHoverMachine rail(scheduler);
        // The wait is still running when the block ends and the machine is destroyed.
        rail.pointerEntered();
    }
    scheduler.advance(1000); // must not touch the destroyed machine
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
} // namespace zarvo
