/*
 * Checks the colours, opacity, lift and sizes a button is drawn with. look() turns a variant, a
 * scheme and the flags enabled, hovered and pressed into one set of values; the tables here go
 * through combinations of them, first for colours in both schemes, then for the states that dim or
 * lift. Sizes come from metrics(), which takes the button size alone.
 */
#include "design/ButtonStyle.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

QColor tok(ColorToken t, ColorScheme s)
{
    return ColorTokens::color(t, s);
}

// One red serves as label, border and hover fill of the destructive variant, differing only in
// alpha.
QColor red(double alpha)
{
    QColor c(0xFF, 0x5F, 0x57);
    c.setAlphaF(float(alpha));
    return c;
}

TEST(ButtonStyle, FillLabelAndBorderOfEveryVariantAtRestAndHovered)
{
    const QColor clear(Qt::transparent);
    for (ColorScheme s : { ColorScheme::light, ColorScheme::dark }) {
        const bool dark = s == ColorScheme::dark;
        struct Row {
            ButtonVariant variant;
            bool hovered;
            QColor fill, label, border;
        };
        // Hover changes nothing for primary and secondary. A ghost gains a fill and takes ink in
        // place of ink2 for its label, and a destructive button gets a tint of its own red, 0.16
        // in the dark scheme against 0.10 in the light.
        const Row rows[] = {
            { ButtonVariant::primary, false, tok(ColorToken::ink, s), tok(ColorToken::g050, s), clear },
            { ButtonVariant::primary, true, tok(ColorToken::ink, s), tok(ColorToken::g050, s), clear },
            { ButtonVariant::secondary, false, tok(ColorToken::g050, s), tok(ColorToken::ink, s),
                tok(ColorToken::lineStrong, s) },
            { ButtonVariant::secondary, true, tok(ColorToken::g050, s), tok(ColorToken::ink, s),
                tok(ColorToken::lineStrong, s) },
            { ButtonVariant::ghost, false, clear, tok(ColorToken::ink2, s), clear },
            { ButtonVariant::ghost, true, tok(ColorToken::g160, s), tok(ColorToken::ink, s), clear },
            { ButtonVariant::destructive, false, tok(ColorToken::g050, s), red(1), red(0.45) },
            { ButtonVariant::destructive, true, red(dark ? 0.16 : 0.10), red(1), red(0.45) },
        };
        for (const Row &r : rows) {
            const ButtonLook l = ButtonStyle::look(r.variant, s, true, r.hovered, false);
            const std::string where = toString(r.variant).toStdString() + (r.hovered ? " hovered" : " rest")
                + (dark ? " dark" : " light");
            // rgba() gives 8 bits a channel, so tiny differences in how an alpha was computed do
            // not count. It compares the hidden colour too: clear only matches black with alpha 0.
            EXPECT_EQ(l.fill.rgba(), r.fill.rgba()) << where;
            EXPECT_EQ(l.label.rgba(), r.label.rgba()) << where;
            EXPECT_EQ(l.border.rgba(), r.border.rgba()) << where;
        }
    }
}

TEST(ButtonStyle, PressedDisabledAndHoverStates)
{
    struct Row {
        const char *what;
        bool enabled, hovered, pressed;
        double opacity, lift;
    };
    // Disabled wins over pressed: the opacity is 0.45, not 0.45 × 0.82. A press takes the lift
    // away even under the pointer, so only an enabled, hovered, unpressed button rises.
    const Row rows[] = {
        { "rest", true, false, false, 1.0, 0 },
        { "hovered lifts", true, true, false, 1.0, 1 },
        { "pressed dims and drops the lift", true, true, true, 0.82, 0 },
        { "pressed without hover", true, false, true, 0.82, 0 },
        { "disabled never lifts", false, true, false, 0.45, 0 },
        { "disabled and held", false, false, true, 0.45, 0 },
    };
    for (auto variant : { ButtonVariant::primary, ButtonVariant::secondary, ButtonVariant::ghost,
             ButtonVariant::destructive }) {
        // The same variant left alone gives the fill that a disabled button has to keep, even when
        // hovered.
        const ButtonLook rest = ButtonStyle::look(variant, ColorScheme::light, true, false, false);
        for (const Row &r : rows) {
            const ButtonLook l
                = ButtonStyle::look(variant, ColorScheme::light, r.enabled, r.hovered, r.pressed);
            EXPECT_DOUBLE_EQ(l.opacity, r.opacity) << r.what;
            EXPECT_DOUBLE_EQ(l.lift, r.lift) << r.what;
            // Pressing never changes the fill; a disabled button shows no hover fill.
            const ButtonLook unpressed
                = ButtonStyle::look(variant, ColorScheme::light, r.enabled, r.hovered, false);
            EXPECT_EQ(l.fill, unpressed.fill) << r.what;
            if (!r.enabled) {
                EXPECT_EQ(l.fill, rest.fill) << r.what;
            }
        }
    }
    // A ghost label follows the pointer alone, enabled or not.
    EXPECT_EQ(ButtonStyle::look(ButtonVariant::ghost, ColorScheme::dark, false, true, false).label,
        tok(ColorToken::ink, ColorScheme::dark));
}

TEST(ButtonStyle, MetricsOfBothSizes)
{
    const ButtonMetrics regular = ButtonStyle::metrics(ButtonSize::regular);
    const ButtonMetrics small = ButtonStyle::metrics(ButtonSize::small);
    // Compared as a whole, with the numbers in the order the struct declares its fields.
    EXPECT_EQ(regular, (ButtonMetrics { 15, 7, 30, 30, 8, 13, QFont::DemiBold, 12, 15, QFont::DemiBold, 6 }));
    EXPECT_EQ(
        small, (ButtonMetrics { 11, 5, 24, 24, 6, 11.5, QFont::Medium, 10.5, 13.5, QFont::DemiBold, 6 }));
    EXPECT_EQ(buttonVariantFromString(QStringLiteral("ghost")), ButtonVariant::ghost);
    // Names match by exact case, and an unknown one gives no value rather than a default.
    EXPECT_EQ(buttonVariantFromString(QStringLiteral("Ghost")), std::nullopt);
    EXPECT_EQ(buttonSizeFromString(QStringLiteral("small")), ButtonSize::small);
}

} // namespace
} // namespace zarvo
