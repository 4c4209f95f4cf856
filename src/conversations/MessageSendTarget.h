#pragma once

#include "models/Platform.h"

#include <QString>
#include <optional>

namespace zarvo {

struct MessageConversation;

// Where a message typed into a conversation's composer is sent.
struct MessageSendTarget {
    // The id of the conversation row the composer belongs to.
    QString conversationID;
    Platform platform = Platform::IMessage;
    // The recipient's handle (a WhatsApp id for WhatsApp).
    QString handle;
    // The conversation's title.
    QString displayName;
    // The recipient's name when it differs from the handle.
    std::optional<QString> recipientName;
    std::optional<qint64> threadID;
    // The chat's GUID; only ever present for iMessage.
    std::optional<QString> imessageChatGUID;

    MessageSendTarget() = default;
    // The target of a conversation row, from its conversation alone (its drafts play no part).
    explicit MessageSendTarget(const MessageConversation &conversation);

    bool operator==(const MessageSendTarget &) const = default;
};

} // namespace zarvo
