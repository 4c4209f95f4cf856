/*
 * Tests how a window is found and brought to the front, and how the status item draws its waiting
 * count. The window test needs the event loop to turn, because the restore happens after the call
 * returns. The status item tests render a count, read the icon back as an image and judge its
 * pixels, first for any change at all and then for legibility at tray size.
 */
#include "ShellTestApp.h"

#include "shell/MenuBarStatusController.h"
#include "shell/WindowFocus.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The console matches by object name, as its title differs from the one asked for. "main" has to
// accept "main-2" but not "mainly", so a bare prefix comparison would pick the wrong window, which
// is also created first.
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
    // Fetches the icon anew on each call, since renderBadge() changes what the status item shows.
    const auto drawn = [&] { return status.statusItem()->icon().pixmap(64, 64).toImage(); };
    const QImage plain = drawn();
    EXPECT_EQ(plain, MenuBarStatusController::glyph().toImage());
    status.renderBadge(3);
    EXPECT_NE(drawn(), plain);
    EXPECT_EQ(status.statusItem()->toolTip(), QStringLiteral("Zarvo — 3 waiting"));
    status.renderBadge(0);
    // Going back to zero must give the first image pixel for pixel, so no trace of the 3 may
    // remain in the glyph.
    EXPECT_EQ(drawn(), plain);
    EXPECT_EQ(status.statusItem()->toolTip(), QStringLiteral("Zarvo"));
}

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted by how
// bright it looks. The result runs from 0 for black to 1 for white; pure red gives 0.2126.
double relativeLuminance(const QColor &c)
{
    const auto channel
        = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The count as a tray host shows it, scaled down to 22 px: the figures stand on an opaque plate,
// tall enough to read (the old badge's were 5 px there) and in strong contrast with its colour.
TEST(MenuBarStatusController, TheCountReadsAtTraySize)
{
    constexpr int kTray = 22;
    MenuBarStatusController status;
    status.install();
    ASSERT_NE(status.statusItem(), nullptr);
    // One, two and three digit counts, as the plate is asked for per count.
    for (const int pending : { 1, 8, 42, 120 }) {
        SCOPED_TRACE(pending);
        status.renderBadge(pending);
        const QImage icon = status.statusItem()
                                ->icon()
                                .pixmap(kTray, kTray)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(kTray, kTray));
        // The plate is given in the coordinates of the 64 px icon, so it shrinks by 22/64, about
        // 0.34, to lie over the tray image.
        const double scale = double(kTray) / 64.0;
        const QRectF plate = MenuBarStatusController::badgePlate(pending);
        // Inside the plate's white ring, clear of the smoothed edge.
        constexpr double kMargin = 2.0;
        QPainterPath inner;
        // The corner radius loses the same margin as the sides, which keeps the rounded ends
        // parallel to the plate's edge.
        inner.addRoundedRect(QRectF(plate.topLeft() * scale, plate.size() * scale)
                                 .adjusted(kMargin, kMargin, -kMargin, -kMargin),
            plate.height() / 2 * scale - kMargin, plate.height() / 2 * scale - kMargin);
        // An empty range to start with: if no bright pixel is found, bottom stays below top and
        // the assertion after the loops fails.
        int top = kTray, bottom = -1;
        double figureLuminance = 0.0, plateLuminance = 1.0;
        bool sawPlate = false;
        for (int y = 0; y < kTray; ++y) {
            for (int x = 0; x < kTray; ++x) {
                // Tests the pixel's centre, so a pixel counts when its middle lies inside the
                // plate.
                if (!inner.contains(QPointF(x + 0.5, y + 0.5)))
                    continue;
                const QColor c = icon.pixelColor(x, y);
                EXPECT_EQ(c.alpha(), 255) << "a hole in the plate at " << x << "," << y;
                const double l = relativeLuminance(c);
                // Nearly white pixels belong to the figures and clearly red ones to the plate.
                // Blends between the two match neither and are left out of the measurement.
                if (l > 0.7) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    figureLuminance = std::max(figureLuminance, l);
                } else if (c.red() > 2 * c.green() && c.red() > 2 * c.blue()) {
                    sawPlate = true;
                    plateLuminance = std::min(plateLuminance, l);
                }
            }
        }
        ASSERT_TRUE(sawPlate);
        ASSERT_GE(bottom, top) << "no figure drawn";
        EXPECT_GE(bottom - top + 1, 8) << "figures " << bottom - top + 1 << " px tall at tray size";
        // The WCAG contrast ratio, with 4.5 as its minimum for normal text. It compares the
        // brightest figure pixel with the darkest plate pixel. White on pure red would give 1.05 /
        // 0.2626, about 4.0, and fail, so the plate needs a darker red.
        EXPECT_GE((figureLuminance + 0.05) / (plateLuminance + 0.05), 4.5);
    }
}

} // namespace
} // namespace zarvo
