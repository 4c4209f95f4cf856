#include "design/ReactionBadgePolicy.h"

#include <gtest/gtest.h>

using namespace zarvo;
using Kind = MessageReaction::Kind;

namespace {

MessageReaction reaction(Kind kind, std::optional<QString> name = std::nullopt,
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
const QString kHeart = QStringLiteral("\u2764\uFE0F");

} // namespace

TEST(ReactionBadgePolicy, CollapsesByKindAndTrimmedEmojiInFirstAppearanceOrder)
{
    struct Case {
        const char *what;
        QList<MessageReaction> reactions;
        QList<ReactionBadgePolicy::Group> groups;
    };
    const Case cases[] = {
        { "none", {}, {} },
        { "three loves and a like",
            { reaction(Kind::Loved), reaction(Kind::Liked), reaction(Kind::Loved), reaction(Kind::Loved) },
            { { Kind::Loved, std::nullopt, 3 }, { Kind::Liked, std::nullopt, 1 } } },
        { "padded and bare emoji are one badge",
            { reaction(Kind::Emoji, {}, QStringLiteral("  ") + kThumb + QStringLiteral("\n")),
                reaction(Kind::Emoji, {}, kThumb) },
            { { Kind::Emoji, kThumb, 2 } } },
        { "an emoji of spaces counts as none",
            { reaction(Kind::Emoji, {}, QStringLiteral("   ")), reaction(Kind::Emoji) },
            { { Kind::Emoji, std::nullopt, 2 } } },
        { "a loved tapback and a heart emoji are two badges",
            { reaction(Kind::Loved), reaction(Kind::Emoji, {}, kHeart) },
            { { Kind::Loved, std::nullopt, 1 }, { Kind::Emoji, kHeart, 1 } } },
        { "one kind with and without an emoji is two badges",
            { reaction(Kind::Reacted, {}, kThumb), reaction(Kind::Reacted) },
            { { Kind::Reacted, kThumb, 1 }, { Kind::Reacted, std::nullopt, 1 } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReactionBadgePolicy::collapsed(c.reactions), c.groups) << c.what;
}

TEST(ReactionBadgePolicy, GroupIdIsKindBarEmoji)
{
    EXPECT_EQ((ReactionBadgePolicy::Group { Kind::Loved, std::nullopt, 1 }).id(), QStringLiteral("loved|"));
    EXPECT_EQ(
        (ReactionBadgePolicy::Group { Kind::Emoji, kThumb, 4 }).id(), QStringLiteral("emoji|") + kThumb);
}

TEST(ReactionBadgePolicy, SpokenLabels)
{
    struct Case {
        const char *what;
        QList<MessageReaction> reactions;
        QString label;
    };
    const Case cases[] = {
        { "empty", {}, QString() },
        { "worked example",
            { reaction(Kind::Loved, QStringLiteral("A")), reaction(Kind::Loved, {}, {}, true),
                reaction(Kind::Liked, QStringLiteral("B")),
                reaction(Kind::Emoji, QStringLiteral("C"), kThumb) },
            QStringLiteral("Loved by A and You, Liked by B, Reacted ") + kThumb + QStringLiteral(" by C") },
        { "own laugh", { reaction(Kind::Laughed, QStringLiteral("Me"), {}, true) },
            QStringLiteral("Laughed at by You") },
        { "nobody named", { reaction(Kind::Questioned) }, QStringLiteral("Questioned by someone") },
        { "handle when no name", { reaction(Kind::Disliked, {}, {}, false, QStringLiteral("+15550100")) },
            QStringLiteral("Disliked by +15550100") },
        { "an empty name still wins over the handle",
            { reaction(Kind::Emphasized, QString(), {}, false, QStringLiteral("+15550100")) },
            QStringLiteral("Emphasized by ") },
        { "four lovers",
            { reaction(Kind::Loved, QStringLiteral("A")), reaction(Kind::Loved, QStringLiteral("B")),
                reaction(Kind::Loved, QStringLiteral("C")), reaction(Kind::Loved, QStringLiteral("D")) },
            QStringLiteral("Loved by A, B, C, and D") },
        { "three lovers",
            { reaction(Kind::Loved, QStringLiteral("A")), reaction(Kind::Loved, QStringLiteral("B")),
                reaction(Kind::Loved, QStringLiteral("C")) },
            QStringLiteral("Loved by A, B, and C") },
        { "emoji kind without emoji", { reaction(Kind::Emoji, QStringLiteral("A"), QStringLiteral(" ")) },
            QStringLiteral("Reacted with emoji by A") },
        { "other reaction", { reaction(Kind::Reacted, QStringLiteral("A")) },
            QStringLiteral("Reacted to by A") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReactionBadgePolicy::accessibilityLabel(c.reactions), c.label) << c.what;
    EXPECT_EQ(ReactionBadgePolicy::joined({}), QStringLiteral("someone"));
}

TEST(ReactionBadgePolicy, GlyphsFallBackToTheKind)
{
    struct Case {
        Kind kind;
        std::optional<QString> emoji;
        QString glyph;
    };
    const Case cases[] = {
        { Kind::Loved, std::nullopt, kHeart },
        { Kind::Liked, std::nullopt, kThumb },
        { Kind::Disliked, std::nullopt, QString::fromUcs4(U"\U0001F44E") },
        { Kind::Laughed, std::nullopt, QString::fromUcs4(U"\U0001F602") },
        { Kind::Emphasized, std::nullopt, QStringLiteral("\u203C\uFE0F") },
        { Kind::Questioned, std::nullopt, QStringLiteral("\u2753") },
        { Kind::Emoji, QStringLiteral(" \t"), QString::fromUcs4(U"\U0001F642") },
        { Kind::Reacted, std::nullopt, QString::fromUcs4(U"\U0001F642") },
        { Kind::Loved, QString::fromUcs4(U" \U0001F525\n"), QString::fromUcs4(U"\U0001F525") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReactionBadgePolicy::glyph(c.kind, c.emoji), c.glyph) << toString(c.kind).toStdString();
}
