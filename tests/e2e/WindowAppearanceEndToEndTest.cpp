#include "DemoHomeApp.h"

#include "support/Eventually.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// How dark a window is drawn, from its top-left corner.
double cornerLightness(QQuickWindow *window)
{
    return window->grabWindow().pixelColor(4, 4).lightnessF();
}

// The appearance chosen for the console holds for the application's other windows too: with
// "dark" chosen on a light desktop, the setup walkthrough is drawn dark, and follows a change.
TEST(WindowAppearanceEndToEnd, TheWalkthroughTakesTheConsolesAppearance)
{
    DemoHomeApp app;
    ASSERT_TRUE(app.ready());
    ASSERT_TRUE(app.launch());
    QQuickItem *console = app.waitFor(QStringLiteral("consoleView"));
    ASSERT_NE(console, nullptr);
    QObject *controller = console->property("controller").value<QObject *>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->setProperty("operatorAppearance", QStringLiteral("dark")));

    QQuickWindow *walkthrough = app.openWindow(QStringLiteral("setup-walkthrough"));
    ASSERT_NE(walkthrough, nullptr);
    ASSERT_NE(app.waitFor(QStringLiteral("setupWalkthroughView"), {}, walkthrough->contentItem()), nullptr);
    EXPECT_TRUE(eventually([&] { return cornerLightness(walkthrough) < 0.3; }))
        << cornerLightness(walkthrough);

    ASSERT_TRUE(controller->setProperty("operatorAppearance", QStringLiteral("light")));
    EXPECT_TRUE(eventually([&] { return cornerLightness(walkthrough) > 0.7; }))
        << cornerLightness(walkthrough);
}

} // namespace
} // namespace zarvo
