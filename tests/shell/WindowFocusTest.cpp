#include "ShellTestApp.h"

#include "shell/MenuBarStatusController.h"
#include "shell/WindowFocus.h"

#include <QCoreApplication>
#include <QImage>
#include <QWindow>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(WindowFocus, BringToFrontRestoresTheFirstMatchingWindowOnALaterTurn)
{
    QWindow other;
    other.setObjectName(QStringLiteral("mainly"));
    other.setTitle(QStringLiteral("Other"));
    QWindow console;
    console.setObjectName(QStringLiteral("main-2"));
    console.setTitle(QStringLiteral("Anything"));
    other.showMinimized();
    console.showMinimized();
    ASSERT_TRUE(console.windowStates() & Qt::WindowMinimized);

    WindowFocus::bringToFront(QStringLiteral("main"), QStringLiteral("Zarvo"));
    EXPECT_TRUE(console.windowStates() & Qt::WindowMinimized) << "nothing happens within the call";
    ASSERT_TRUE(test::waitUntil([&] { return !(console.windowStates() & Qt::WindowMinimized); }));
    EXPECT_TRUE(console.isVisible());
    EXPECT_TRUE(other.windowStates() & Qt::WindowMinimized) << "a window named mainly is not the console";

    // No match: nothing happens and nothing fails.
    WindowFocus::bringToFront(QStringLiteral("settings"), QStringLiteral("Zarvo Settings"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.windowStates() & Qt::WindowMinimized);
}

TEST(MenuBarStatusController, TheCountIsDrawnIntoTheIcon)
{
    MenuBarStatusController status;
    status.install();
    ASSERT_NE(status.statusItem(), nullptr);
    const auto drawn = [&] { return status.statusItem()->icon().pixmap(64, 64).toImage(); };
    const QImage plain = drawn();
    EXPECT_EQ(plain, MenuBarStatusController::glyph().toImage());
    status.renderBadge(3);
    EXPECT_NE(drawn(), plain);
    EXPECT_EQ(status.statusItem()->toolTip(), QStringLiteral("Zarvo — 3 waiting"));
    status.renderBadge(0);
    EXPECT_EQ(drawn(), plain);
    EXPECT_EQ(status.statusItem()->toolTip(), QStringLiteral("Zarvo"));
}

} // namespace
} // namespace zarvo
