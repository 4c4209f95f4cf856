#pragma once

#include "models/MessageReaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zarvo {

// How a message's reactions are grouped into the badges on the corner of its bubble, and how
// they are read out. Reactions fall into one badge when they have the same kind and the same
// emoji after trimming white space (an emoji that trims to nothing counts as none).
class ReactionBadgePolicy {
public:
    struct Group {
        MessageReaction::Kind kind = MessageReaction::Kind::Reacted;
        std::optional<QString> emoji; // trimmed; absent for a plain tapback
        int count = 1;

        // The kind's raw value, "|", the emoji (nothing when absent): "loved|".
        [[nodiscard]] QString id() const;
        bool operator==(const Group &) const = default;
    };

    // One group per key, in the order each key first appears, with its count.
    [[nodiscard]] static QList<Group> collapsed(const QList<MessageReaction> &reactions);

    // "Loved by A and You, Liked by B, Reacted 👍 by C"; empty for no reactions.
    [[nodiscard]] static QString accessibilityLabel(const QList<MessageReaction> &reactions);

    // The glyph drawn for a badge: the trimmed emoji when there is one, else the kind's own.
    [[nodiscard]] static QString glyph(MessageReaction::Kind kind, const std::optional<QString> &emoji);

    // The spoken verb of a group: "Reacted " and the emoji when there is one, else the kind's
    // ("Laughed at", "Reacted with emoji", ...).
    [[nodiscard]] static QString verb(MessageReaction::Kind kind, const std::optional<QString> &emoji);

    // "someone"; "A"; "A and B"; "A, B, and C".
    [[nodiscard]] static QString joined(const QStringList &names);

    // The emoji trimmed of white space and line breaks; absent when nothing is left.
    [[nodiscard]] static std::optional<QString> normalizedEmoji(const std::optional<QString> &emoji);

    // Who reacted: "You", else the sender's name (even an empty one), else the handle, else
    // "someone".
    [[nodiscard]] static QString reactorName(const MessageReaction &reaction);
};

} // namespace zarvo
