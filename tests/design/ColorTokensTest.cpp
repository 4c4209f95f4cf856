/*
 * Checks the colour tokens against hex values written out by hand, reading each colour both from
 * the direct token lookup and from the palette objects by property name. The row tables drive the
 * loops: a row's name is resolved, its light and dark colours are fetched, and one helper compares
 * them and reports the row on failure. The row counts are asserted first, so a token added without
 * a row here stops its test. The remaining tests cover translucent dark hairlines and names that
 * resolve to nothing.
 */
#include "design/ColorTokens.h"
#include "design/Appearance.h"
#include "design/DSPalette.h"
#include "design/DesignSystem.h"
#include "design/Theme.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

// The hex strings hold no alpha, so a translucent dark colour needs its alpha beside it. Light has
// no such field because the test expects 1.0 for every light colour.
struct AdaptiveRow {
    const char *name;
    const char *light;
    const char *dark;
    double darkAlpha;
};

// The colours as the design writes them down, independent of the table in the code.
const AdaptiveRow adaptiveRows[] = {
    { "g050", "#FFFFFF", "#111316", 1 },
    { "g080", "#F6F8FA", "#14161A", 1 },
    { "g100", "#FFFFFF", "#16191D", 1 },
    { "g130", "#FAFBFC", "#1A1D22", 1 },
    { "g160", "#F1F4F8", "#1E2127", 1 },
    { "g200", "#F3F5F8", "#23272E", 1 },
    { "g260", "#E9EDF2", "#2B2F37", 1 },
    { "ink", "#111317", "#ECEEF1", 1 },
    { "ink2", "#3F4751", "#B6BCC6", 1 },
    { "ink3", "#6A727D", "#7E858F", 1 },
    { "ink4", "#767676", "#8A929C", 1 },
    { "line", "#E4E8EE", "#FFFFFF", 0.07 },
    { "line2", "#DFE4EB", "#FFFFFF", 0.10 },
    { "lineStrong", "#CDD4DD", "#FFFFFF", 0.14 },
    { "blueEdge", "#0A6AE0", "#3A96FF", 1 },
    { "green", "#0F9D6B", "#11B981", 1 },
    { "amber", "#B9791B", "#E0A23A", 1 },
    { "accentTeal", "#0B8377", "#89E5D3", 1 },
    { "imsgInBg", "#E9E9EB", "#3B3B3D", 1 },
    { "waInBg", "#FFFFFF", "#202C33", 1 },
    { "waOutBg", "#D9FDD3", "#005C4B", 1 },
    { "waOutText", "#111B21", "#E9EDEF", 1 },
    { "waInText", "#111B21", "#E9EDEF", 1 },
    { "waTick", "#34B7F1", "#53BDEB", 1 },
    { "zarvoShellRail", "#EBEEF3", "#17181A", 1 },
    { "zarvoShellContent", "#F8FAFB", "#111316", 1 },
    { "zarvoShellControl", "#EDF0F5", "#202329", 1 },
    { "zarvoShellHover", "#EEF2F7", "#20242B", 1 },
    { "zarvoShellSelectedStrong", "#FFFFFF", "#242832", 1 },
    { "zarvoShellCardStrong", "#FFFFFF", "#242832", 1 },
    { "zarvoShellInk", "#1A1D24", "#ECEEF1", 1 },
    { "zarvoShellInk2", "#434B56", "#BFC4CC", 1 },
    { "zarvoShellMuted", "#69727E", "#8E95A0", 1 },
    { "zarvoShellLine", "#DCE2EA", "#FFFFFF", 0.09 },
    { "zarvoShellSelectionStroke", "#1E222B", "#FFFFFF", 0.34 },
    { "zarvoShellSelectionShadow", "#1E222B", "#000000", 0.38 },
};

struct FixedRow {
    const char *name;
    const char *hex;
};

// Each name must be a property of the palettes and of DesignSystem itself, since the test reads
// both.
const FixedRow fixedRows[] = {
    { "blue", "#0A7CFF" },
    { "red", "#FF5F57" },
    { "imsgBlueTop", "#1FA2FF" },
    { "imsgBlueBottom", "#0A7CFF" },
    { "imsgOutText", "#FFFFFF" },
};

// The expected hex must be upper case with its leading #, because the actual name is upper-cased
// and the two are compared as strings. HexRgb leaves alpha out, so alpha is checked separately.
void expectColor(const QColor &actual, const char *hex, double alpha, const std::string &where)
{
    EXPECT_EQ(actual.name(QColor::HexRgb).toUpper().toStdString(), std::string(hex)) << where;
    // The tolerance admits an alpha rounded to eight bits, which is off by at most 1/510, about
    // 0.00196. For example, 0.07 becomes 18/255, or 0.0706.
    EXPECT_NEAR(actual.alphaF(), alpha, 0.002) << where;
}

TEST(ColorTokens, EveryAdaptiveTokenInBothSchemesThroughThePalettes)
{
    ASSERT_EQ(std::size(adaptiveRows), size_t(ColorTokens::adaptiveCount));
    DSPalette *light = DesignSystem::paletteFor(ColorScheme::light);
    DSPalette *dark = DesignSystem::paletteFor(ColorScheme::dark);
    for (const AdaptiveRow &row : adaptiveRows) {
        const auto token = ColorTokens::adaptiveFromString(QString::fromLatin1(row.name));
        // This must be an ASSERT: the lines below dereference the optional, which is undefined
        // when it is empty.
        ASSERT_TRUE(token.has_value()) << row.name;
        expectColor(
            ColorTokens::color(*token, ColorScheme::light), row.light, 1.0, std::string(row.name) + " light");
        expectColor(ColorTokens::color(*token, ColorScheme::dark), row.dark, row.darkAlpha,
            std::string(row.name) + " dark");
        // The palettes the views bind to, read as QML reads them (by property name).
        expectColor(light->property(row.name).value<QColor>(), row.light, 1.0,
            std::string(row.name) + " light palette");
        // A property the palette lacks reads as an invalid QColor, which compares as opaque black.
        // No row expects that, so a missing property fails here too.
        expectColor(dark->property(row.name).value<QColor>(), row.dark, row.darkAlpha,
            std::string(row.name) + " dark palette");
    }
}

TEST(ColorTokens, FixedColoursAreTheSameInBothSchemes)
{
    ASSERT_EQ(std::size(fixedRows), size_t(ColorTokens::fixedCount));
    DesignSystem ds;
    for (const FixedRow &row : fixedRows) {
        for (auto scheme : { ColorScheme::light, ColorScheme::dark })
            expectColor(
                DesignSystem::paletteFor(scheme)->property(row.name).value<QColor>(), row.hex, 1.0, row.name);
        expectColor(ds.property(row.name).value<QColor>(), row.hex, 1.0, std::string(row.name) + " DS");
    }
}

TEST(ColorTokens, HairlinesAreTranslucentInDarkAndOpaqueInLight)
{
    const ColorToken hairlines[] = { ColorToken::line, ColorToken::line2, ColorToken::lineStrong,
        ColorToken::zarvoShellLine, ColorToken::zarvoShellSelectionStroke };
    // The same colour as g050 in dark.
    const QColor background(0x11, 0x13, 0x16);
    for (ColorToken t : hairlines) {
        const QColor dark = ColorTokens::color(t, ColorScheme::dark);
        EXPECT_LT(dark.alphaF(), 0.5f) << ColorTokens::toString(t).toStdString();
        // Composited over the darkest surface the background shows through.
        const double a = dark.alphaF();
        // Blends white over the background's red channel. At alpha 0.07 that is 17.85 + 17 * 0.93,
        // rounded to 34; at 0.34 it is 98. Both lie between the background's 17 and the limit of
        // 128.
        const int over = int(std::lround(255 * a + background.red() * (1 - a)));
        EXPECT_GT(over, background.red());
        EXPECT_LT(over, 128);
        EXPECT_EQ(ColorTokens::color(t, ColorScheme::light).alpha(), 255);
    }
}

TEST(ColorTokens, UnknownNamesResolveToNothing)
{
    // Differs from the real token "ink" only in its capital, so this pins the lookup as
    // case-sensitive.
    EXPECT_FALSE(ColorTokens::adaptiveFromString(QStringLiteral("Ink")).has_value());
    EXPECT_FALSE(ColorTokens::fixedFromString(QStringLiteral("")).has_value());
    EXPECT_FALSE(DesignSystem::paletteFor(ColorScheme::light)->token(QStringLiteral("nope")).isValid());
    EXPECT_EQ(
        DesignSystem::paletteFor(ColorScheme::dark)->token(QStringLiteral("ink3")), QColor(0x7E, 0x85, 0x8F));
}

} // namespace
} // namespace zarvo
