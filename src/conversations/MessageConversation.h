#pragma once

#include "conversations/DraftThread.h"
#include "conversations/RecentComposeThread.h"

#include <QString>
#include <optional>

namespace zarvo {

// One row of the conversation list: a conversation and the staged drafts attached to it.
struct MessageConversation {
    RecentComposeThread recent;
    std::optional<DraftThread> draftThread;

    [[nodiscard]] const QString &id() const { return recent.id; }

    // The conversation key of a listed conversation: the platform word, "|", and the chat row
    // id when it has one, else its handle in lower case. A draft replying into a chat and
    // that chat's row share this key.
    [[nodiscard]] static QString messageKey(const RecentComposeThread &thread);

    // The platform word, "|" and the handle in lower case, whether or not the row has a chat
    // row id; lets a draft addressed by handle find a chat keyed by its row id.
    [[nodiscard]] static QString handleKey(const RecentComposeThread &thread);
};

} // namespace zarvo
