/*
 * Groups a message's reactions for badges and words them for a screen reader. Reactions belong
 * together when both their kind and their trimmed emoji are equal, and groups keep the order in
 * which they first appear. The badge list and the spoken label build their groups separately but
 * with the same key, so they agree on what counts as one group.
 */
#include "design/ReactionBadgePolicy.h"

#include <utility>

namespace zarvo {

namespace {

using Key = std::pair<MessageReaction::Kind, std::optional<QString>>;

qsizetype indexOf(const QList<Key> &keys, const Key &key)
{
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i] == key)
            return i;
    }
    return -1;
}

} // namespace

// A group without an emoji ends in a bare "|". Groups from collapsed() never hold a blank emoji,
// so the two cases stay apart.
QString ReactionBadgePolicy::Group::id() const
{
    return toString(kind) + QLatin1Char('|') + emoji.value_or(QString());
}

// A blank emoji counts as none, and surrounding spaces do not split a group.
std::optional<QString> ReactionBadgePolicy::normalizedEmoji(const std::optional<QString> &emoji)
{
    if (!emoji)
        return std::nullopt;
    QString trimmed = emoji->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QList<ReactionBadgePolicy::Group> ReactionBadgePolicy::collapsed(const QList<MessageReaction> &reactions)
{
    QList<Key> keys;
    QList<Group> groups;
    for (const MessageReaction &reaction : reactions) {
        // Two likes without an emoji and one love give a like group of 2 and a love group of 1. A
        // like that carries an emoji forms a group of its own.
        Key key { reaction.kind, normalizedEmoji(reaction.emoji) };
        const qsizetype at = indexOf(keys, key);
        if (at >= 0) {
            ++groups[at].count;
            continue;
        }
        keys.append(key);
        groups.append(Group { key.first, key.second, 1 });
    }
    return groups;
}

// The user's own reaction reads "You" even when it carries a sender name; the handle is used only
// when there is no name.
QString ReactionBadgePolicy::reactorName(const MessageReaction &reaction)
{
    if (reaction.from_me)
        return QStringLiteral("You");
    if (reaction.sender_name)
        return *reaction.sender_name;
    if (reaction.sender_handle)
        return *reaction.sender_handle;
    return QStringLiteral("someone");
}

QString ReactionBadgePolicy::joined(const QStringList &names)
{
    switch (names.size()) {
    case 0:
        return QStringLiteral("someone");
    case 1:
        return names.front();
    case 2:
        return names[0] + QStringLiteral(" and ") + names[1];
    default:
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ")
            + names.back();
    }
}

QString ReactionBadgePolicy::verb(MessageReaction::Kind kind, const std::optional<QString> &emoji)
{
    // An emoji outranks the kind, here as in glyph(), so the spoken text and the badge show the
    // same one.
    if (const auto trimmed = normalizedEmoji(emoji))
        return QStringLiteral("Reacted ") + *trimmed;
    switch (kind) {
    case MessageReaction::Kind::Loved:
        return QStringLiteral("Loved");
    case MessageReaction::Kind::Liked:
        return QStringLiteral("Liked");
    case MessageReaction::Kind::Disliked:
        return QStringLiteral("Disliked");
    case MessageReaction::Kind::Laughed:
        return QStringLiteral("Laughed at");
    case MessageReaction::Kind::Emphasized:
        return QStringLiteral("Emphasized");
    case MessageReaction::Kind::Questioned:
        return QStringLiteral("Questioned");
    case MessageReaction::Kind::Emoji:
        return QStringLiteral("Reacted with emoji");
    case MessageReaction::Kind::Reacted:
        break;
    }
    return QStringLiteral("Reacted to");
}

QString ReactionBadgePolicy::accessibilityLabel(const QList<MessageReaction> &reactions)
{
    // Parallel lists: `names[i]` holds the people behind `keys[i]`, so both grow together. Likes
    // from the user and an unnamed sender, then a love from another unnamed one, read "Liked by
    // You and someone, Loved by someone".
    QList<Key> keys;
    QList<QStringList> names;
    for (const MessageReaction &reaction : reactions) {
        Key key { reaction.kind, normalizedEmoji(reaction.emoji) };
        qsizetype at = indexOf(keys, key);
        if (at < 0) {
            keys.append(key);
            names.append(QStringList());
            at = keys.size() - 1;
        }
        names[at].append(reactorName(reaction));
    }
    QStringList phrases;
    for (qsizetype i = 0; i < keys.size(); ++i)
        phrases.append(verb(keys[i].first, keys[i].second) + QStringLiteral(" by ") + joined(names[i]));
    return phrases.join(QStringLiteral(", "));
}

QString ReactionBadgePolicy::glyph(MessageReaction::Kind kind, const std::optional<QString> &emoji)
{
    if (const auto trimmed = normalizedEmoji(emoji))
        return *trimmed;
    switch (kind) {
    case MessageReaction::Kind::Loved:
        // U+FE0F asks for the colour emoji form of a character that may otherwise be drawn as
        // plain text.
        return QStringLiteral("\u2764\uFE0F");
    case MessageReaction::Kind::Liked:
        return QString::fromUcs4(U"\U0001F44D");
    case MessageReaction::Kind::Disliked:
        return QString::fromUcs4(U"\U0001F44E");
    case MessageReaction::Kind::Laughed:
        return QString::fromUcs4(U"\U0001F602");
    case MessageReaction::Kind::Emphasized:
        return QStringLiteral("\u203C\uFE0F");
    case MessageReaction::Kind::Questioned:
        return QStringLiteral("\u2753");
    case MessageReaction::Kind::Emoji:
    case MessageReaction::Kind::Reacted:
        break;
    }
    // Reached by the kinds that have no symbol of their own, when no emoji came with the reaction.
    return QString::fromUcs4(U"\U0001F642");
}

} // namespace zarvo
