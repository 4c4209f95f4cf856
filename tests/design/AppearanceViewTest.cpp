/*
 * Checks that drawn colours, attached appearance values and the application palette follow one
 * scheme, light or dark. The view tests set the desktop's scheme on the shared Theme and a mode on
 * a harness window, then read the result from pixels, an attached object or the palette. Theme and
 * palette outlive a test, so changes there have to be put back. One test needs no window and
 * checks how portal values and plain palettes are read.
 */
#include "design/Appearance.h"
#include "design/ApplicationPalette.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A pane background and a hairline card drawn from the tokens; the colour under known points
// tells which scheme the window is drawn in.
const QByteArray surfaceQml = R"(
import QtQuick
import Zarvo.Design
Rectangle {
    width: 80; height: 40
    color: Appearance.palette.g100
    Rectangle { objectName: "chip"; x: 40; width: 40; height: 40; color: Appearance.palette.accentTeal }
}
)";

TEST(AppearanceView, WindowModePicksTheSchemeAndFollowsTheDesktopOnSystem)
{
    Theme::instance()->setSystemDark(false);
    ViewHarness harness;
    ASSERT_TRUE(harness.loadInline(surfaceQml)) << harness.lastError().toStdString();

    struct Case {
        const char *mode;
        bool systemDark;
        QRgb background;
        QRgb chip;
    };
    // An explicit mode wins over the desktop: dark on a light desktop, light on a dark one. The
    // rows share one window, so each row after the first also tests the change from the one
    // before, and the unknown mode has to end the dark look of the row above it.
    const Case cases[] = {
        { "system", false, 0xFFFFFFFF, 0xFF0B8377 },
        { "dark", false, 0xFF16191D, 0xFF89E5D3 },
        { "light", true, 0xFFFFFFFF, 0xFF0B8377 },
        { "system", true, 0xFF16191D, 0xFF89E5D3 },
        { "bogus", false, 0xFFFFFFFF, 0xFF0B8377 },
    };
    for (const Case &c : cases) {
        Theme::instance()->setSystemDark(c.systemDark);
        harness.setAppearance(QString::fromLatin1(c.mode));
        const QImage image = harness.grab();
        ASSERT_FALSE(image.isNull());
        // The chip covers x 40 to 80, so x 10 falls on the pane and x 60 on the chip, both well
        // away from the border between them.
        EXPECT_EQ(image.pixel(10, 20), c.background) << c.mode << " " << c.systemDark;
        EXPECT_EQ(image.pixel(60, 20), c.chip) << c.mode << " " << c.systemDark;
    }
    Theme::instance()->setSystemDark(false);
}

TEST(AppearanceView, AnItemFollowsTheWindowItMovesTo)
{
    Theme::instance()->setSystemDark(false);
    ViewHarness lightWindow;
    ViewHarness darkWindow;
    ASSERT_TRUE(lightWindow.loadInline(surfaceQml));
    ASSERT_TRUE(darkWindow.loadInline(surfaceQml));
    darkWindow.setAppearance(QStringLiteral("dark"));

    QQuickItem *chip = lightWindow.find(QStringLiteral("chip"));
    ASSERT_NE(chip, nullptr);
    auto *attached = qobject_cast<AppearanceAttached *>(Appearance::qmlAttachedProperties(chip));
    ASSERT_NE(attached, nullptr);
    EXPECT_FALSE(attached->dark());
    // Changes the visual parent, and with it the item's window. The attached object is the same
    // one as before, so it has to notice the move itself.
    chip->setParentItem(darkWindow.root());
    EXPECT_TRUE(attached->dark());
    // Obtained by calling qmlAttachedProperties directly rather than through the QML engine, so
    // the test deletes it, while both windows still exist.
    delete attached;
}

TEST(Theme, PortalValuesAndPaletteFallback)
{
    EXPECT_EQ(Theme::decodePortalColorScheme(QVariant::fromValue(QDBusVariant(QVariant(uint(1))))),
        std::optional(true));
    // The value may sit in more than one D-Bus variant: two layers around 2 still unwrap to light.
    EXPECT_EQ(Theme::decodePortalColorScheme(
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(uint(2))))))),
        std::optional(false));
    EXPECT_EQ(Theme::decodePortalColorScheme(QVariant(uint(0))), std::nullopt);
    // QVariant could convert this text to 1, so the type has to be checked before the value.
    EXPECT_EQ(Theme::decodePortalColorScheme(QVariant(QStringLiteral("1"))), std::nullopt);
    // The answer is the opposite of the boolean. A number is not taken for one, though QVariant
    // would convert it.
    EXPECT_EQ(Theme::decodePortalReduceMotion(QVariant(false)), std::optional(true));
    EXPECT_EQ(Theme::decodePortalReduceMotion(QVariant(true)), std::optional(false));
    EXPECT_EQ(Theme::decodePortalReduceMotion(QVariant(uint(1))), std::nullopt);

    QPalette darkPalette;
    darkPalette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    darkPalette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    // Text at 240 on a window at 32 counts as dark; the light palette below reverses the relation,
    // with 16 on 239.
    EXPECT_TRUE(Theme::paletteIsDark(darkPalette));
    QPalette lightPalette;
    lightPalette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    lightPalette.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    EXPECT_FALSE(Theme::paletteIsDark(lightPalette));
}


// Menus, pop-ups, tool tips and Qt's own dialogs draw from the application's palette: it turns
// dark with the window and back, and its text stays readable on its ground in both schemes.
TEST(AppearanceView, TheApplicationPaletteFollowsTheWindowsScheme)
{
    Theme::instance()->setSystemDark(false);
    const QPalette before = QGuiApplication::palette();
    ViewHarness harness;
    ASSERT_TRUE(harness.loadInline(surfaceQml)) << harness.lastError().toStdString();
    ApplicationPalette::follow(AppearanceAttached::forWindow(&harness.view()));
    EXPECT_GT(QGuiApplication::palette().color(QPalette::Window).lightness(), 200);

    harness.setAppearance(QStringLiteral("dark"));
    const QPalette dark = QGuiApplication::palette();
    EXPECT_LT(dark.color(QPalette::Window).lightness(), 60);
    EXPECT_LT(dark.color(QPalette::Base).lightness(), 80);
    EXPECT_LT(dark.color(QPalette::ToolTipBase).lightness(), 100);
    // Lightness runs from 0 to 255. Text minus ground must exceed 100, so the text has to be the
    // lighter of the two; the light scheme below subtracts the other way round.
    for (const auto &[ground, text] : { std::pair { QPalette::Window, QPalette::WindowText },
                                      std::pair { QPalette::Base, QPalette::Text },
                                      std::pair { QPalette::Button, QPalette::ButtonText },
                                      std::pair { QPalette::ToolTipBase, QPalette::ToolTipText } })
        EXPECT_GT(dark.color(text).lightness() - dark.color(ground).lightness(), 100) << ground;

    harness.setAppearance(QStringLiteral("light"));
    const QPalette light = QGuiApplication::palette();
    EXPECT_GT(light.color(QPalette::Window).lightness(), 200);
    EXPECT_GT(light.color(QPalette::Base).lightness() - light.color(QPalette::Text).lightness(), 100);
    QGuiApplication::setPalette(before);
}

} // namespace
} // namespace zarvo
