/*
 * Pins the type scale and the font families behind it. Each table row starts from a token's name,
 * goes through FontTokens::fromString to the token, and from there to its FontSpec, its QFont and
 * the DSFonts property of the same name, so the C++ and QML sides are held to one set of figures.
 * The expected families come from FontRegistry::load(), while the choice among families is tested
 * apart with fixed lists given to FontRegistry::choose.
 */
#include "design/FontTokens.h"
#include "design/DSFonts.h"
#include "design/FontRegistry.h"

#include <QFontInfo>
#include <QVariant>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(FontTokens, TheTypeScale)
{
    struct Row {
        const char *name;
        double points;
        QFont::Weight weight;
        FontDesign design;
    };
    using D = FontDesign;
    const Row rows[] = {
        { "displayTitle", 34, QFont::Bold, D::rounded },
        { "paneTitle", 24, QFont::Bold, D::standard },
        { "threadListTitle", 21, QFont::DemiBold, D::standard },
        { "settingsTitle", 20, QFont::DemiBold, D::standard },
        { "sectionTitle", 15, QFont::DemiBold, D::standard },
        { "detailName", 14, QFont::DemiBold, D::standard },
        { "bubbleBody", 13.5, QFont::Normal, D::standard },
        { "rowTitle", 13, QFont::DemiBold, D::standard },
        { "settingsLabel", 13, QFont::Medium, D::standard },
        { "navLabel", 12.5, QFont::Normal, D::standard },
        { "caption", 11.5, QFont::Normal, D::standard },
        { "button", 11.5, QFont::Medium, D::standard },
        { "settingsCaption", 11, QFont::Normal, D::standard },
        { "monoValue", 11, QFont::Normal, D::monospaced },
        { "sectionLabel", 10.5, QFont::DemiBold, D::standard },
        { "monoKicker", 10, QFont::Bold, D::monospaced },
        { "groupLabel", 10, QFont::DemiBold, D::monospaced },
        { "chip", 10, QFont::DemiBold, D::monospaced },
        { "pill", 10, QFont::DemiBold, D::monospaced },
        { "monoMicro", 10, QFont::Normal, D::monospaced },
        { "sidebarFoot", 9.5, QFont::Normal, D::monospaced },
    };
    // A token added without a row here stops the test before the loop, so the table has to grow
    // with the scale.
    ASSERT_EQ(std::size(rows), size_t(FontTokens::count));
    DSFonts qmlFonts;
    const FontRegistry::Families &families = FontRegistry::load();
    for (const Row &r : rows) {
        const auto token = FontTokens::fromString(QString::fromLatin1(r.name));
        ASSERT_TRUE(token.has_value()) << r.name;
        const FontSpec &spec = FontTokens::spec(*token);
        EXPECT_DOUBLE_EQ(spec.points, r.points) << r.name;
        EXPECT_EQ(spec.weight, r.weight) << r.name;
        EXPECT_EQ(spec.design, r.design) << r.name;
        const QFont f = FontTokens::font(*token);
        EXPECT_EQ(f.weight(), r.weight) << r.name;
        // Only the monospaced design changes family: the rounded displayTitle is expected in the
        // same ui family as the standard tokens.
        EXPECT_EQ(f.family(), r.design == D::monospaced ? families.mono : families.ui) << r.name;
        // At the tests' 96 dpi a design point is one pixel: the QFont carries 3/4 of it.
        EXPECT_NEAR(f.pointSizeF(), r.points * 0.75, 1e-6) << r.name;
        // Looked up by name at run time: a property that DSFonts lacks would give an invalid
        // QVariant, and so a default QFont, instead of a compile error.
        EXPECT_EQ(qmlFonts.property(r.name).value<QFont>(), f) << r.name;
    }
}

TEST(FontTokens, DesignPointsDoNotFollowTheFontDpi)
{
    // The point size shrinks as the dpi grows, so the pixel size stays put: 13.5 * 72 / 96 =
    // 10.125, and 12 * 72 / 144 = 6, which at 144 dpi is 12 pixels again. A dpi of 0 counts as 96,
    // giving 9, rather than dividing by zero.
    EXPECT_DOUBLE_EQ(FontTokens::fontPointSize(13.5, 96), 10.125);
    EXPECT_DOUBLE_EQ(FontTokens::fontPointSize(12, 144), 6);
    EXPECT_DOUBLE_EQ(FontTokens::fontPointSize(12, 0), 9);
}

TEST(FontRegistry, PrefersTheHouseFamiliesAndFallsBack)
{
    // DejaVu Sans comes before Inter in the list, yet Inter is chosen: preference decides, not the
    // order of the installed families.
    const auto all
        = FontRegistry::choose({ QStringLiteral("DejaVu Sans"), QStringLiteral("Inter"),
                                   QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans Mono") },
            QStringLiteral("Fixed"), QStringLiteral("Sans"));
    EXPECT_EQ(all.ui, QStringLiteral("Inter"));
    EXPECT_TRUE(all.uiPreferred);
    EXPECT_EQ(all.mono, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(all.emoji, QStringLiteral("Noto Color Emoji"));
    EXPECT_TRUE(all.emojiPreferred);

    // With no known family in the list, mono takes the first fallback, while ui and emoji both
    // take the second.
    const auto bare = FontRegistry::choose(
        { QStringLiteral("Something") }, QStringLiteral("Fixed"), QStringLiteral("Sans"));
    EXPECT_EQ(bare.ui, QStringLiteral("Sans"));
    EXPECT_FALSE(bare.uiPreferred);
    EXPECT_EQ(bare.mono, QStringLiteral("Fixed"));
    EXPECT_EQ(bare.emoji, QStringLiteral("Sans"));
    EXPECT_FALSE(bare.emojiPreferred);
}

} // namespace
} // namespace zarvo
