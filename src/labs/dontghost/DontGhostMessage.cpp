/*
 * Copies a message into the transcript record, turning its time into text and leaving the source
 * database id behind.
 */
#include "labs/dontghost/DontGhostMessage.h"

#include "labs/dontghost/DontGhostDateText.h"

namespace zarvo {

ContextMessage DontGhostMessage::contextMessage() const
{
    ContextMessage message;
    message.from_me = fromMe;
    message.sender_name = senderName;
    message.body = body;
    message.sent_at = DontGhostDateText::format(sentAt);
    return message;
}

} // namespace zarvo
