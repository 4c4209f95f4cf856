/*
 * Creates the transcript detail once and forwards later conversation updates to it, so the pointer
 * from object() stays the same while the handle lives.
 */
#include "transcript/TranscriptDetailHandle.h"

namespace zarvo {

TranscriptDetailHandle::TranscriptDetailHandle(
    const MessageConversation &conversation, WorkPersonalFilter filter, TranscriptServices services)
    : m_detail(std::make_unique<MessageConversationDetail>(conversation, filter, std::move(services)))
{
}

void TranscriptDetailHandle::updateConversation(const MessageConversation &conversation)
{
    m_detail->updateConversation(conversation);
}

} // namespace zarvo
