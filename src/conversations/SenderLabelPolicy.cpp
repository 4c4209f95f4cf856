/*
 * Rules out one-to-one chats and own messages first, then compares sender handles.
 */
#include "conversations/SenderLabelPolicy.h"

namespace zarvo::SenderLabelPolicy {

bool shouldShowSender(
    bool isGroupConversation, const ContextMessage &message, const std::optional<ContextMessage> &previous)
{
    if (!isGroupConversation || message.from_me)
        return false;
    // With no earlier handle to compare, having a handle is enough.
    if (!previous || !previous->sender_handle)
        return message.sender_handle.has_value();
    return message.sender_handle != previous->sender_handle;
}

} // namespace zarvo::SenderLabelPolicy
