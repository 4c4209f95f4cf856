/*
 * Copies from a conversation row what sending needs, taking the name and thread id from the row's
 * recipient() and the rest from the row itself.
 */
#include "conversations/MessageSendTarget.h"

#include "conversations/MessageConversation.h"

namespace zarvo {

MessageSendTarget::MessageSendTarget(const MessageConversation &conversation)
{
    const RecentComposeThread &recent = conversation.recent;
    const ComposeRecipient recipient = recent.recipient();
    conversationID = recent.id;
    platform = recent.platform;
    handle = recent.handle;
    displayName = recent.title;
    recipientName = recipient.name;
    threadID = recipient.threadID;
    // On other platforms the GUID stays unset.
    if (recent.platform == Platform::IMessage)
        imessageChatGUID = recent.chatGUID;
}

} // namespace zarvo
