/*
 * Pins down what the theme's static functions return: the ghost outline as path text, the opacity
 * and wording of the confidence chip, the button colours and the tone of a status line. The tests
 * share no state and walk tables of cases, with a scoped trace naming the row that failed. Many
 * expected button colours come from the theme's own palette functions, so those rows check which
 * colour is chosen, not its value.
 */
#include "labs/dontghost/CasperTheme.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace zarvo {
namespace {

// The number of scallops: each is two quadratic curves.
int scallops(const QString &path)
{
    return int(path.count(QLatin1Char('Q'))) / 2;
}

QList<double> numbersOf(const QString &path)
{
    QList<double> numbers;
    // The exponent is part of the match so that a tiny rounding leftover such as 1e-15 is read as
    // one number. Without it the text would split into 1 and -15, and the second would fail a
    // check against zero. Arc radii and flags are picked up too.
    static const QRegularExpression number(QStringLiteral("-?[0-9.]+(e-?[0-9]+)?"));
    for (auto it = number.globalMatch(path); it.hasNext();)
        numbers.append(it.next().captured().toDouble());
    return numbers;
}

TEST(CasperTheme, TheGhostHemHasOneScallopPerWaveAndOneBelowTwo)
{
    struct Case {
        int waves;
        int scallops;
    };
    // Wave counts below one still give one scallop, which is why -1 and 0 are in the table.
    for (const Case c : { Case { -1, 1 }, Case { 0, 1 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 } }) {
        SCOPED_TRACE(c.waves);
        EXPECT_EQ(scallops(CasperTheme::ghostPath(60, 63.6, c.waves)), c.scallops);
    }
    // 60 wide, 100 high: hem at 86, dome of radius 30, three scallops 20 wide from right to left
    // dipping to the bottom edge and rising 14 above the hem.
    EXPECT_EQ(CasperTheme::ghostPath(60, 100, 3),
        "M 0 86 L 0 30 A 30 30 0 0 1 60 30 L 60 86"
        " Q 55 100 50 86 Q 45 72 40 86"
        " Q 35 100 30 86 Q 25 72 20 86"
        " Q 15 100 10 86 Q 5 72 0 86 Z");
    // A width of 13 gives scallops 13/3 wide, which no double holds exactly, so the steps along
    // the hem can carry rounding errors. Even so, no number in the path may fall below zero or
    // pass the height, which is 1.06 times the width as in the 60 by 63.6 case.
    for (double n : numbersOf(CasperTheme::ghostPath(13, 13.78, 3))) {
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 13.78);
    }
}

TEST(CasperTheme, TheConfidenceChipFadesItsGhostAndRoundsItsPercentage)
{
    struct Case {
        double confidence;
        double opacity;
        const char *text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Opacity is 1 - 0.75 * confidence with the confidence held to 0..1, so 0.5 gives 0.625 and
    // both 1 and 1.5 give 0.25. The text is not held to that range: -0.2 shows as -20%. NaN and
    // the infinities show a dash, and so does 1e300, whose 1e302 percent fits no integer type.
    const Case cases[] = {
        { 0, 1, "Reply 0%" },
        { -0.2, 1, "Reply -20%" },
        { 0.5, 0.625, "Reply 50%" },
        { 0.555, 1 - 0.75 * 0.555, "Reply 56%" },
        { 0.725, 1 - 0.75 * 0.725, "Reply 73%" }, // halves away from zero
        { -0.005, 1, "Reply -1%" },
        { 1, 0.25, "Reply 100%" },
        { 1.5, 0.25, "Reply 150%" },
        { nan, 1, "Reply \u2013%" },
        { inf, 0.25, "Reply \u2013%" },
        { -inf, 1, "Reply \u2013%" },
        { 1e300, 0.25, "Reply \u2013%" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.confidence);
        EXPECT_DOUBLE_EQ(CasperTheme::confidenceOpacity(c.confidence), c.opacity);
        EXPECT_EQ(CasperTheme::confidenceText(c.confidence), QString::fromUtf8(c.text));
    }
}

TEST(CasperTheme, ButtonColoursFollowVariantHoverAndEnabled)
{
    struct Case {
        const char *variant;
        bool dark;
        bool hovered;
        bool enabled;
        QColor foreground;
        QColor fill;
        bool shadow;
    };
    const QColor clear(Qt::transparent);
    // Being disabled wins over hover: the fill goes back to the resting one and the shadow is
    // dropped.
    const Case cases[] = {
        { "primary", true, false, true, QColor(34, 36, 72), CasperTheme::spectral(true), true },
        { "primary", false, false, true, QColor(255, 255, 255), CasperTheme::spectral(false), true },
        { "primary", false, true, true, QColor(255, 255, 255), CasperTheme::spectralDeep(false), true },
        { "primary", false, true, false, QColor(255, 255, 255), CasperTheme::spectral(false), false },
        { "secondary", false, false, true, CasperTheme::ink(false), CasperTheme::paper(false), true },
        { "secondary", true, true, true, CasperTheme::ink(true), CasperTheme::tint(true), true },
        { "secondary", true, true, false, CasperTheme::ink(true), CasperTheme::paper(true), false },
        { "ghost", false, false, true, CasperTheme::ink2(false), clear, false },
        { "ghost", false, true, true, CasperTheme::ink(false), [] {
             QColor c = CasperTheme::spectral(false);
             // QColor keeps 16 bits a channel and compares them exactly, so the expected tint has
             // to be made from the same fraction. An 8-bit alpha of 26 would be about 0.102 and
             // not equal.
             c.setAlphaF(0.1f);
             return c;
         }(), false },
        { "ghost", false, true, false, CasperTheme::ink2(false), clear, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.variant) + (c.dark ? " dark" : " light") + (c.hovered ? " hovered" : "")
            + (c.enabled ? "" : " disabled"));
        EXPECT_EQ(CasperTheme::buttonForeground(c.variant, c.dark, c.hovered, c.enabled), c.foreground);
        EXPECT_EQ(CasperTheme::buttonFill(c.variant, c.dark, c.hovered, c.enabled), c.fill);
        EXPECT_EQ(CasperTheme::buttonShadow(c.variant, c.dark, c.enabled).alpha() > 0, c.shadow);
    }
    EXPECT_TRUE(CasperTheme::buttonHasBorder("secondary"));
    EXPECT_FALSE(CasperTheme::buttonHasBorder("primary"));
}

TEST(CasperTheme, SchemeColoursKindWordsAndStatusTone)
{
    EXPECT_EQ(CasperTheme::canvasTop(true), QColor(16, 18, 42));
    EXPECT_EQ(CasperTheme::canvasBottom(true), QColor(26, 23, 51));
    EXPECT_EQ(CasperTheme::canvasTop(false), QColor(234, 237, 251));
    EXPECT_EQ(CasperTheme::canvasBottom(false), QColor(244, 241, 252));
    // Alpha comes back from an integer channel, so it is compared with a tolerance, here a little
    // over one 8-bit step (1/255 is about 0.0039).
    EXPECT_NEAR(CasperTheme::glow(true).alphaF(), 0.22, 0.005);
    EXPECT_NEAR(CasperTheme::glow(false).alphaF(), 0.16, 0.005);
    EXPECT_EQ(CasperTheme::kindWord("followUp"), "Reach out");
    EXPECT_EQ(CasperTheme::kindWord("owedReply"), "Waiting on you");
    EXPECT_EQ(CasperTheme::kindSymbol("followUp"), "hand.wave.fill");
    EXPECT_EQ(CasperTheme::kindSymbol("owedReply"), "arrowshape.turn.up.left.fill");
    EXPECT_GT(CasperTheme::title().pointSizeF(), CasperTheme::label().pointSizeF());
    EXPECT_GT(CasperTheme::label().pointSizeF(), CasperTheme::micro().pointSizeF());

    struct Case {
        const char *status;
        bool positive;
    };
    // The match is case-sensitive as well: a lone capitalised "Ready" is not positive, while
    // "(ready)" is.
    for (const Case c : { Case { "Reply ready. Hold the bubble to send.", true },
             Case { "Scheduled reply queued for Tomorrow at 9:00 AM.", true }, Case { "Sending reply...", false },
             Case { "Could not queue reply: the draft folder is missing", false }, Case { "Ready", false },
             Case { "Send failed.", false },
             // Whole words only: "already" holds "ready", "unqueued" holds "queued".
             Case { "This draft was already sent. Check the conversation before staging it again.", false },
             Case { "A send for this draft is already in progress.", false }, Case { "Reply unqueued.", false },
             Case { "Reply ready", true }, Case { "queued", true }, Case { "(ready)", true } }) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(CasperTheme::isPositiveStatus(c.status), c.positive);
    }
}

} // namespace
} // namespace zarvo
