/*
 * Pins the rules for an avatar that need no view: the initials drawn for a title, when a photo or
 * platform badge shows, measures that scale with the diameter, and the wording of badges. The
 * functions are called directly with plain values, and nothing is carried from one check to the
 * next.
 */
#include "design/ContactAvatarPolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(ContactAvatarPolicy, Monograms)
{
    struct Case {
        QString title;
        QString monogram;
    };
    // Spaces, tabs, hyphens and underscores separate words, and at most two initials are taken, in
    // upper case. A character is what the reader sees as one, so the joined family emoji counts
    // once and F follows it. Where no initials are found the first character is used as it is: "+1
    // 555 0100" gives "+", and three spaces give one space.
    const Case cases[] = {
        { QStringLiteral("Mary-Jane Watson"), QStringLiteral("MJ") },
        { QStringLiteral("jean_luc picard"), QStringLiteral("JL") },
        { QStringLiteral("alice"), QStringLiteral("A") },
        { QStringLiteral("\u00E9mile zola"), QStringLiteral("\u00C9Z") },
        { QStringLiteral("e\u0301mile zola"), QStringLiteral("E\u0301Z") }, // combining accent stays whole
        { QStringLiteral("+1 555 0100"), QStringLiteral("+") },
        { QStringLiteral("123"), QStringLiteral("1") },
        { QStringLiteral("R2 D2"), QStringLiteral("RD") },
        { QStringLiteral("  bob   \t marley  "), QStringLiteral("BM") },
        { QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467 Family"),
            QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467F") },
        { QString(), QString() },
        { QStringLiteral("   "), QStringLiteral(" ") },
        { QStringLiteral("--"), QStringLiteral("-") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactAvatarPolicy::monogram(c.title), c.monogram) << c.title.toStdString();
}

TEST(ContactAvatarPolicy, PhotoBadgeAndMeasures)
{
    EXPECT_TRUE(ContactAvatarPolicy::showsPhoto(false, true));
    EXPECT_FALSE(ContactAvatarPolicy::showsPhoto(true, true)) << "groups keep their symbol";
    EXPECT_FALSE(ContactAvatarPolicy::showsPhoto(false, false));
    EXPECT_TRUE(ContactAvatarPolicy::showsPlatformBadge(Platform::WhatsApp));
    EXPECT_FALSE(ContactAvatarPolicy::showsPlatformBadge(Platform::IMessage));
    // The measures are proportional to the diameter: 40 x 0.34 = 13.6 for the badge, half of that
    // for its glyph, and 40 x 0.36 = 14.4 for the initials.
    EXPECT_DOUBLE_EQ(ContactAvatarPolicy::badgeDiameter(40), 13.6);
    EXPECT_DOUBLE_EQ(ContactAvatarPolicy::badgeGlyphSize(40), 6.8);
    EXPECT_DOUBLE_EQ(ContactAvatarPolicy::monogramFontSize(40), 14.4);
    EXPECT_EQ(ContactAvatarPolicy::monogramGradientTop(false).name(), QStringLiteral("#b5bdc7"));
    EXPECT_EQ(ContactAvatarPolicy::monogramGradientBottom(true).name(), QStringLiteral("#5c636e"));
}

TEST(ContactAvatarPolicy, ServiceAndPlatformBadges)
{
    struct Case {
        std::optional<QString> service;
        std::optional<QString> label;
    };
    // Matching ignores case but does not trim, so " SMS" with a leading space gets no label. No
    // label is nullopt and not an empty string.
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("iMessage"), std::nullopt },
        { QStringLiteral("sms"), QStringLiteral("SMS") },
        { QStringLiteral("Sms"), QStringLiteral("SMS") },
        { QStringLiteral("RCS"), QStringLiteral("RCS") },
        { QStringLiteral(" SMS"), std::nullopt },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ContactAvatarPolicy::serviceLabel(c.service), c.label)
            << c.service.value_or("<none>").toStdString();
    EXPECT_EQ(ContactAvatarPolicy::platformBadgeAccessibilityLabel(Platform::IMessage),
        QStringLiteral("iMessage draft"));
    EXPECT_EQ(ContactAvatarPolicy::platformBadgeAccessibilityLabel(Platform::WhatsApp),
        QStringLiteral("WhatsApp draft"));
}
