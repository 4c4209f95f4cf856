/*
 * Converts message reactions to and from JSON and derives their identity text and hash. The kind's
 * text from toString is the common thread: toJson writes it, id begins with it, and
 * reactionKindFromString finds a kind by comparing against it. Changing one of these texts
 * therefore makes JSON written with the old one fail to decode and changes the ids.
 */
#include "models/MessageReaction.h"

#include "models/JsonFields.h"

#include <QHashFunctions>

namespace zarvo {

using namespace JsonFields;

QString toString(MessageReaction::Kind kind)
{
    switch (kind) {
    case MessageReaction::Kind::Loved:
        return QStringLiteral("loved");
    case MessageReaction::Kind::Liked:
        return QStringLiteral("liked");
    case MessageReaction::Kind::Disliked:
        return QStringLiteral("disliked");
    case MessageReaction::Kind::Laughed:
        return QStringLiteral("laughed");
    case MessageReaction::Kind::Emphasized:
        return QStringLiteral("emphasized");
    case MessageReaction::Kind::Questioned:
        return QStringLiteral("questioned");
    case MessageReaction::Kind::Emoji:
        return QStringLiteral("emoji");
    case MessageReaction::Kind::Reacted:
        return QStringLiteral("reacted");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("reacted");
}

std::optional<MessageReaction::Kind> reactionKindFromString(const QString &raw)
{
    // A kind absent from kAllReactionKinds is never found here, so toJson could write it but
    // fromJson would reject it; a new kind belongs in both the switch and the array.
    for (MessageReaction::Kind kind : kAllReactionKinds) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString MessageReaction::id() const
{
    // Absent texts still take their place, so the positions stay fixed: a Loved reaction from me
    // with nothing else set has "loved" first, "me" third, and five separators in all.
    const QChar separator(0x1F);
    return QStringList {
        toString(kind),
        emoji.value_or(QString()),
        from_me ? QStringLiteral("me") : QStringLiteral("them"),
        sender_handle.value_or(QString()),
        sender_name.value_or(QString()),
        sent_at.value_or(QString()),
    }
        .join(separator);
}

DecodeResult<MessageReaction> MessageReaction::fromJson(const nlohmann::ordered_json &json)
{
    return catching<MessageReaction>([&] {
        const ObjectReader in(json, QString());
        MessageReaction r;
        const QString kindText = in.requiredString("kind");
        const auto kind = reactionKindFromString(kindText);
        // An unknown kind fails the whole reaction; it is not read as Reacted. The comparison is
        // exact, so "Loved" is refused.
        if (!kind)
            fail(in.pathOf("kind"), QStringLiteral("unknown reaction kind \"%1\"").arg(kindText));
        r.kind = *kind;
        r.from_me = in.requiredBool("from_me");
        r.sender_handle = in.optionalString("sender_handle");
        r.sender_name = in.optionalString("sender_name");
        r.sent_at = in.optionalString("sent_at");
        r.emoji = in.optionalString("emoji");
        return r;
    });
}

nlohmann::ordered_json MessageReaction::toJson() const
{
    Json out = Json::object();
    out["kind"] = utf8(toString(kind));
    out["from_me"] = from_me;
    putText(out, "sender_handle", sender_handle);
    putText(out, "sender_name", sender_name);
    putText(out, "sent_at", sent_at);
    putText(out, "emoji", emoji);
    return out;
}

size_t qHash(const MessageReaction &reaction, size_t seed)
{
    // Hashing has_value separates an absent sender handle from an empty one. For the other texts
    // the two share a hash, and operator== decides.
    return qHashMulti(seed, int(reaction.kind), reaction.from_me, reaction.sender_handle.value_or(QString()),
        reaction.sender_handle.has_value(), reaction.sender_name.value_or(QString()),
        reaction.sent_at.value_or(QString()), reaction.emoji.value_or(QString()));
}

} // namespace zarvo
