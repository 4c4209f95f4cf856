#pragma once

#include "models/DecodeResult.h"

#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// One tapback or emoji reaction on a transcript message.
struct MessageReaction {
    // The six classic tapbacks, then an emoji reaction, then any other reaction; the raw
    // values are the names in lower case ("loved", ..., "reacted").
    enum class Kind { Loved, Liked, Disliked, Laughed, Emphasized, Questioned, Emoji, Reacted };

    Kind kind = Kind::Reacted;
    bool from_me = false;
    std::optional<QString> sender_handle;
    std::optional<QString> sender_name;
    std::optional<QString> sent_at; // ISO-8601, as stored
    std::optional<QString> emoji;

    bool operator==(const MessageReaction &) const = default;

    // The kind, the emoji, "me" or "them", the sender's handle, the sender's name and the
    // time, joined with U+001F (absent texts as empty ones): a stable identity of the reaction.
    QString id() const;

    // `kind` and `from_me` are required; `kind` must be one of the raw values exactly.
    static DecodeResult<MessageReaction> fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};

inline constexpr std::array<MessageReaction::Kind, 8> kAllReactionKinds {
    MessageReaction::Kind::Loved,
    MessageReaction::Kind::Liked,
    MessageReaction::Kind::Disliked,
    MessageReaction::Kind::Laughed,
    MessageReaction::Kind::Emphasized,
    MessageReaction::Kind::Questioned,
    MessageReaction::Kind::Emoji,
    MessageReaction::Kind::Reacted,
};

QString toString(MessageReaction::Kind kind);
std::optional<MessageReaction::Kind> reactionKindFromString(const QString &raw);

size_t qHash(const MessageReaction &reaction, size_t seed = 0);

} // namespace zarvo
