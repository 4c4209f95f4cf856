#pragma once

#include "conversations/MessageConversation.h"

#include <QObject>
#include <functional>
#include <memory>

namespace zarvo {

// The transcript of the selected conversation as the Messages pane hosts it. The pane makes one
// for each conversation it shows (a new selection, by the conversation's id, makes a new one),
// hands the object to the transcript view as its `detail`, and passes every newer value of the
// same conversation (a re-merge with its drafts, a new last message) to updateConversation.
// Main thread.
class ConversationDetailHandle {
public:
    virtual ~ConversationDetailHandle() = default;
    // The object the transcript view draws; it lives as long as the handle.
    [[nodiscard]] virtual QObject *object() = 0;
    virtual void updateConversation(const MessageConversation &conversation) = 0;
    // The pane is about to replace or drop this detail: what the user typed is kept now (the
    // composer's autosave), while the detail and its services are still there. The view's own
    // goodbye comes too late for that: by then the detail it held is gone.
    virtual void leave() = 0;
};

// Makes the detail of a conversation; supplied by the composition root.
using ConversationDetailFactory
    = std::function<std::unique_ptr<ConversationDetailHandle>(const MessageConversation &conversation)>;

} // namespace zarvo
