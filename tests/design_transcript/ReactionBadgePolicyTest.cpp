/*
 * Checks in tables how message reactions are gathered into badges, given a glyph and worded as a
 * spoken label. The rows build their input with the reaction helper and compare complete results,
 * so order, counts, commas and spaces all matter. Two rules run through the tables: emoji text is
 * trimmed before use, and text that is blank after trimming counts as no emoji.
 */
#include "design/ReactionBadgePolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;
using ReactionKind = MessageReaction::Kind;

namespace {

// Name, emoji and handle default to absent, which is not the same as an empty string: the label
// rows below expect different wording for an empty name and a missing one. Passing {} for one of
// them also means absent.
MessageReaction reaction(ReactionKind kind, std::optional<QString> name = std::nullopt,
    std::optional<QString> emoji = std::nullopt, bool fromMe = false,
    std::optional<QString> handle = std::nullopt)
{
    MessageReaction r;
    r.kind = kind;
    r.sender_name = std::move(name);
    r.emoji = std::move(emoji);
    r.from_me = fromMe;
    r.sender_handle = std::move(handle);
    return r;
}

const QString kThumb = QString::fromUcs4(U"\U0001F44D");
// The heart is two code points, the symbol and the variation selector that asks for its emoji
// form. Expected values must include both, or the string comparison fails.
const QString kHeart = QStringLiteral("\u2764\uFE0F");

} // namespace

TEST(ReactionBadgePolicy, CollapsesByKindAndTrimmedEmojiInFirstAppearanceOrder)
{
    struct Case {
        const char *what;
        QList<MessageReaction> reactions;
        QList<ReactionBadgePolicy::Group> groups;
    };
    // A group takes the place of its first reaction, whatever comes in between. Loved, Liked,
    // Loved, Loved gives Loved with 3, then Liked with 1.
    const Case cases[] = {
        { "none", {}, {} },
        { "three loves and a like",
            { reaction(ReactionKind::Loved), reaction(ReactionKind::Liked), reaction(ReactionKind::Loved),
                reaction(ReactionKind::Loved) },
            { { ReactionKind::Loved, std::nullopt, 3 }, { ReactionKind::Liked, std::nullopt, 1 } } },
        { "padded and bare emoji are one badge",
            { reaction(ReactionKind::Emoji, {}, QStringLiteral("  ") + kThumb + QStringLiteral("\n")),
                reaction(ReactionKind::Emoji, {}, kThumb) },
            { { ReactionKind::Emoji, kThumb, 2 } } },
        { "an emoji of spaces counts as none",
            { reaction(ReactionKind::Emoji, {}, QStringLiteral("   ")), reaction(ReactionKind::Emoji) },
            { { ReactionKind::Emoji, std::nullopt, 2 } } },
        { "a loved tapback and a heart emoji are two badges",
            { reaction(ReactionKind::Loved), reaction(ReactionKind::Emoji, {}, kHeart) },
            { { ReactionKind::Loved, std::nullopt, 1 }, { ReactionKind::Emoji, kHeart, 1 } } },
        { "one kind with and without an emoji is two badges",
            { reaction(ReactionKind::Reacted, {}, kThumb), reaction(ReactionKind::Reacted) },
            { { ReactionKind::Reacted, kThumb, 1 }, { ReactionKind::Reacted, std::nullopt, 1 } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReactionBadgePolicy::collapsed(c.reactions), c.groups) << c.what;
}

TEST(ReactionBadgePolicy, GroupIdIsKindBarEmoji)
{
    // The bar stays even without an emoji, giving "loved|". The count is left out, so the id of a
    // badge does not change as more people react: the group of 4 below has no 4 in its id.
    EXPECT_EQ(
        (ReactionBadgePolicy::Group { ReactionKind::Loved, std::nullopt, 1 }).id(), QStringLiteral("loved|"));
    EXPECT_EQ((ReactionBadgePolicy::Group { ReactionKind::Emoji, kThumb, 4 }).id(),
        QStringLiteral("emoji|") + kThumb);
}

TEST(ReactionBadgePolicy, SpokenLabels)
{
    struct Case {
        const char *what;
        QList<MessageReaction> reactions;
        QString label;
    };
    // In the worked example the two loves merge into "Loved by A and You", and the groups are then
    // joined with commas in order of first appearance. One's own reaction reads "You" even when it
    // carries a name, as in the "Me" row. The handle is used only if the name is absent, so an
    // empty name leaves "Emphasized by " with its trailing space. Two names are joined by "and"
    // alone; from three on, a comma comes before it too.
    const Case cases[] = {
        { "empty", {}, QString() },
        { "worked example",
            { reaction(ReactionKind::Loved, QStringLiteral("A")), reaction(ReactionKind::Loved, {}, {}, true),
                reaction(ReactionKind::Liked, QStringLiteral("B")),
                reaction(ReactionKind::Emoji, QStringLiteral("C"), kThumb) },
            QStringLiteral("Loved by A and You, Liked by B, Reacted ") + kThumb + QStringLiteral(" by C") },
        { "own laugh", { reaction(ReactionKind::Laughed, QStringLiteral("Me"), {}, true) },
            QStringLiteral("Laughed at by You") },
        { "nobody named", { reaction(ReactionKind::Questioned) }, QStringLiteral("Questioned by someone") },
        { "handle when no name",
            { reaction(ReactionKind::Disliked, {}, {}, false, QStringLiteral("+15550100")) },
            QStringLiteral("Disliked by +15550100") },
        { "an empty name still wins over the handle",
            { reaction(ReactionKind::Emphasized, QString(), {}, false, QStringLiteral("+15550100")) },
            QStringLiteral("Emphasized by ") },
        { "four lovers",
            { reaction(ReactionKind::Loved, QStringLiteral("A")),
                reaction(ReactionKind::Loved, QStringLiteral("B")),
                reaction(ReactionKind::Loved, QStringLiteral("C")),
                reaction(ReactionKind::Loved, QStringLiteral("D")) },
            QStringLiteral("Loved by A, B, C, and D") },
        { "three lovers",
            { reaction(ReactionKind::Loved, QStringLiteral("A")),
                reaction(ReactionKind::Loved, QStringLiteral("B")),
                reaction(ReactionKind::Loved, QStringLiteral("C")) },
            QStringLiteral("Loved by A, B, and C") },
        { "emoji kind without emoji",
            { reaction(ReactionKind::Emoji, QStringLiteral("A"), QStringLiteral(" ")) },
            QStringLiteral("Reacted with emoji by A") },
        { "other reaction", { reaction(ReactionKind::Reacted, QStringLiteral("A")) },
            QStringLiteral("Reacted to by A") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReactionBadgePolicy::accessibilityLabel(c.reactions), c.label) << c.what;
    // An empty list of names already yields "someone", the same word the "nobody named" row
    // expects.
    EXPECT_EQ(ReactionBadgePolicy::joined({}), QStringLiteral("someone"));
}

TEST(ReactionBadgePolicy, GlyphsFallBackToTheKind)
{
    struct Case {
        ReactionKind kind;
        std::optional<QString> emoji;
        QString glyph;
    };
    // An emoji with visible text wins over the kind: Loved with a padded flame shows the bare
    // flame, not the heart. A blank or absent emoji falls back to the kind's own glyph, and the
    // Emoji and Reacted kinds share one fallback.
    const Case cases[] = {
        { ReactionKind::Loved, std::nullopt, kHeart },
        { ReactionKind::Liked, std::nullopt, kThumb },
        { ReactionKind::Disliked, std::nullopt, QString::fromUcs4(U"\U0001F44E") },
        { ReactionKind::Laughed, std::nullopt, QString::fromUcs4(U"\U0001F602") },
        { ReactionKind::Emphasized, std::nullopt, QStringLiteral("\u203C\uFE0F") },
        { ReactionKind::Questioned, std::nullopt, QStringLiteral("\u2753") },
        { ReactionKind::Emoji, QStringLiteral(" \t"), QString::fromUcs4(U"\U0001F642") },
        { ReactionKind::Reacted, std::nullopt, QString::fromUcs4(U"\U0001F642") },
        { ReactionKind::Loved, QString::fromUcs4(U" \U0001F525\n"), QString::fromUcs4(U"\U0001F525") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReactionBadgePolicy::glyph(c.kind, c.emoji), c.glyph) << toString(c.kind).toStdString();
}
