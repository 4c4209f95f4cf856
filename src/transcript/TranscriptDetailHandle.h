#pragma once

#include "transcript/MessageConversationDetail.h"
#include "viewstate/ConversationDetailHandle.h"

#include <memory>

namespace zarvo {

// The Messages pane's hold on one conversation's transcript: owns its detail.
class TranscriptDetailHandle : public ConversationDetailHandle {
public:
    TranscriptDetailHandle(
        const MessageConversation &conversation, WorkPersonalFilter filter, TranscriptServices services);
    [[nodiscard]] QObject *object() override { return m_detail.get(); }
    void updateConversation(const MessageConversation &conversation) override;
    void leave() override { m_detail->disappear(); }

private:
    std::unique_ptr<MessageConversationDetail> m_detail;
};

} // namespace zarvo
