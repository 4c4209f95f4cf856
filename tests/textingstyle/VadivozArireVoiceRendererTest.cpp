/*
 * Checks the text page that renderVoice makes from a texting profile, and the two helpers that
 * format its percentages and token lists. One fixed profile feeds the page tests: the first
 * compares the whole page, and the others change a few fields of a fresh copy and look at the
 * lines these affect. Some checks go by line position, so they also depend on the order of the
 * page's header and on its trailing newline.
 */
#include "textingstyle/VadivozArireVoiceRenderer.h"

#include <gtest/gtest.h>

using namespace zarvo;
using namespace zarvo::VadivozArireBuilder;

namespace {

// Sets no warnings, so the baseline page has no caveat line. Changing a value here also changes
// the text the golden page expects.
VadivozArireProfile profile()
{
    VadivozArireProfile p;
    p.kind = QStringLiteral("base-texting-voice");
    p.profile_id = QStringLiteral("base");
    p.display_name = QStringLiteral("Base texting style");
    p.participant_handles = QStringList();
    p.scope = QStringLiteral("all-outbound-imessage");
    p.generated_at = QStringLiteral("2026-03-01T09:15:00Z");
    p.sample_size = 120;
    p.window_start = QStringLiteral("2026-01-01T08:00:00Z");
    p.window_end = QStringLiteral("2026-02-28T22:10:05Z");
    p.source = QStringLiteral("local-imessage-outbound");
    p.privacy = QStringLiteral("aggregate-only; no raw message bodies stored");
    p.length = { 24, 11, 48, 0.37 };
    p.capitalization = { 0.62, 0.41 };
    // Filled by position: period, exclamation, question, none. The page prints them in another
    // order, with none first and exclamation last.
    p.punctuation = { 0.18, 0.07, 0.12, 0.63 };
    p.emoji = { 0.29, { { QStringLiteral("\U0001F602"), 9 } } };
    p.abbreviations = { { QStringLiteral("lol"), 12 }, { QStringLiteral("omg"), 3 } };
    p.openers = {};
    p.closers = { { QStringLiteral("thanks"), 5 } };
    // The grouping window in minutes comes first, then the median and p75: { 2, 1, 3 } reads
    // "median 1 message(s), p75 3, grouped within 2 minutes".
    p.bursts = { 2, 1, 3 };
    return p;
}

// Empty parts are kept, so blank lines count towards an index and the newline that ends the page
// yields one last empty entry.
QStringList lines(const QString &page)
{
    return page.split(QLatin1Char('\n'));
}

} // namespace

TEST(VadivozArireVoiceRendererTest, GoldenPage)
{
    // Neither emoji default appears here, since the profile's 0.29 lies between the two cut-offs.
    // The empty openers list still gets its line, without a colon.
    const QString expected = QStringLiteral(
        "# Base texting style\n"
        "\n"
        "- Generated: 2026-03-01T09:15:00Z\n"
        "- Sample: 120 sent iMessages, 2026-01-01T08:00:00Z to 2026-02-28T22:10:05Z\n"
        "- Privacy: aggregate-only; no raw message bodies are stored here.\n"
        "\n"
        "## Voice fingerprint\n"
        "\n"
        "- Typical message length: median 24 chars (middle range 11-48).\n"
        "- Short messages under 20 chars: 37%.\n"
        "- Lowercase starts: 62%; all-lowercase messages: 41%.\n"
        "- Endings: no punctuation 63%, periods 18%, questions 12%, exclamation 7%.\n"
        "- Emoji appears in 29% of messages; common emoji: \U0001F602 (9).\n"
        "- Common shorthand: lol (12), omg (3).\n"
        "- Common safe openers.\n"
        "- Common safe closers: thanks (5).\n"
        "- Burst pattern: median 1 message(s), p75 3, grouped within 2 minutes.\n"
        "\n"
        "## Drafting defaults\n"
        "\n"
        "- Use this profile as style guidance; fresh thread context should override it.\n"
        "- Aim near 24 characters unless the conversation calls for more.\n"
        "- Lowercase openings are normal for this user; do not over-polish capitalization.\n"
        "- Prefer no terminal punctuation for casual drafts.\n"
        "- Never send automatically. Stage a draft for user approval.\n");
    EXPECT_EQ(renderVoice(profile()), expected);
}

TEST(VadivozArireVoiceRendererTest, CaveatFollowsThePrivacyLine)
{
    VadivozArireProfile p = profile();
    p.warnings = { QStringLiteral("Small sample; treat as a starting point and tune manually.") };
    const QStringList page = lines(renderVoice(p));
    // Index 0 is the title, 1 a blank line, and 2 to 4 are Generated, Sample and Privacy. The
    // caveat therefore lands at 5 and pushes the blank line before the next heading to 6.
    EXPECT_EQ(page[5], QStringLiteral("- Caveat: Small sample; treat as a starting point and tune manually."));
    EXPECT_EQ(page[6], QString());
}

TEST(VadivozArireVoiceRendererTest, ConditionalDefaults)
{
    struct Case {
        double lowercaseStart, none, period, emoji;
        QStringList present;
        QStringList absent;
    };
    const QString lower = QStringLiteral("- Lowercase openings are normal for this user; do not over-polish capitalization.");
    const QString noPunct = QStringLiteral("- Prefer no terminal punctuation for casual drafts.");
    const QString periods = QStringLiteral("- Period endings are normal for this user.");
    const QString rare = QStringLiteral("- Use emoji rarely unless the thread already uses it.");
    const QString voice = QStringLiteral("- Emoji is part of the voice; use lightly and match the thread.");
    // The values sit on or beside the cut-offs: 0.49 against 0.50 for lowercase starts, 0.29
    // against 0.3 for emoji. In the first case periods reach 0.6, yet the no-punctuation line wins
    // because none is at 0.5; the two lines exclude each other. The shares need not add up to 1.
    const std::vector<Case> cases = {
        { 0.49, 0.5, 0.6, 0.0, { noPunct, rare }, { lower, periods, voice } },
        { 0.50, 0.4, 0.5, 0.1, { lower, periods }, { noPunct, rare, voice } },
        { 0.1, 0.4, 0.4, 0.29, {}, { lower, noPunct, periods, rare, voice } },
        { 0.1, 0.4, 0.4, 0.3, { voice }, { rare } },
    };
    for (const Case &c : cases) {
        VadivozArireProfile p = profile();
        p.capitalization.pct_lowercase_start = c.lowercaseStart;
        p.punctuation.pct_ending_none = c.none;
        p.punctuation.pct_ending_period = c.period;
        p.emoji.pct_messages_with_emoji = c.emoji;
        const QStringList page = lines(renderVoice(p));
        // The list matches whole lines, so a default with altered wording or extra text counts as
        // absent.
        for (const QString &line : c.present)
            EXPECT_TRUE(page.contains(line)) << line.toStdString() << " at " << c.lowercaseStart;
        for (const QString &line : c.absent)
            EXPECT_FALSE(page.contains(line)) << line.toStdString() << " at " << c.lowercaseStart;
    }
}

TEST(VadivozArireVoiceRendererTest, EmptyListsEndInOnePeriod)
{
    VadivozArireProfile p = profile();
    p.emoji = { 0, {} };
    p.abbreviations = {};
    const QStringList page = lines(renderVoice(p));
    EXPECT_TRUE(page.contains(QStringLiteral("- Emoji appears in 0% of messages.")));
    EXPECT_TRUE(page.contains(QStringLiteral("- Common shorthand.")));
    // The last entry is the empty one after the final newline, so the closing instruction is
    // second from the end.
    EXPECT_EQ(page[page.size() - 2], QStringLiteral("- Never send automatically. Stage a draft for user approval."));
    EXPECT_EQ(page.back(), QString());
}

TEST(VadivozArireVoiceRendererTest, PercentLabelsRoundHalfAway)
{
    // In doubles 0.29 * 100 falls just below 29, so cutting off the fraction would give 28%.
    EXPECT_EQ(percentLabel(0.29), QStringLiteral("29%"));
    EXPECT_EQ(percentLabel(0.38), QStringLiteral("38%"));
    EXPECT_EQ(percentLabel(0.05), QStringLiteral("5%"));
    // 0.125 is exact in binary and gives a true half, 12.5; rounding half to even would give 12%.
    EXPECT_EQ(percentLabel(0.125), QStringLiteral("13%"));
    EXPECT_EQ(percentLabel(0.0), QStringLiteral("0%"));
    // With no tokens the prefix is dropped too, which lets a line such as "- Common shorthand."
    // end without a stray colon.
    EXPECT_EQ(tokenList({}, QStringLiteral(": ")), QString());
}
