#pragma once

#include "models/DecodeResult.h"
#include "models/MessageAttachmentRef.h"
#include "models/MessageReaction.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// One transcript message: read from a message database, fetched from the WhatsApp service, or
// attached to a staged draft as context. Equality covers every field, the in-memory ones too.
struct ContextMessage {
    std::optional<QString> guid;
    std::optional<QString> message_id; // falls back to guid on decoding
    bool from_me = false;
    std::optional<QString> sender_handle;
    std::optional<QString> sender_name;
    std::optional<QString> body;
    std::optional<QString> sent_at; // ISO-8601, as stored
    std::optional<MessageReaction> reaction; // a reaction this row itself carries
    QList<MessageReaction> reactions;

    // Filled by the readers that build a transcript; never read from or written to JSON.
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> readAt;
    QList<MessageAttachmentRef> attachments;

    bool operator==(const ContextMessage &) const = default;

    // Reads both shapes: ours, and the WhatsApp service's, which names the sender "sender_jid"
    // and the time "ts" (milliseconds since 1970 as a JSON number). Our keys win when both are
    // present. Only "from_me" is required.
    static DecodeResult<ContextMessage> fromJson(const nlohmann::ordered_json &json);

    // Always in our shape: a message read in the WhatsApp shape is written back with
    // "sender_handle" and "sent_at". "reactions" is left out when empty.
    nlohmann::ordered_json toJson() const;
};

} // namespace zarvo
