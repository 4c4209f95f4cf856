#pragma once

#include "conversations/MessageConversation.h"
#include "conversations/MessageLookback.h"
#include "conversations/RecentComposeThread.h"
#include "core/Clock.h"
#include "models/ContextMessage.h"
#include "viewstate/ConversationDataLoaders.h"

#include <QList>
#include <functional>
#include <optional>

namespace zarvo {

// What the new-message notifications read. Both functions block on the databases and are called
// on worker threads only.
struct MessageNotificationSources {
    // How many rows of the conversation list the loaders' adapter reads before the look-back cut.
    static constexpr qsizetype kListCandidates = 500;

    // The conversation list as the Messages pane shows it for the look-back, newest first.
    std::function<QList<MessageConversation>(MessageLookback lookback, bool includeWhatsApp)>
        loadConversations;
    // The newest `limit` transcript messages of a conversation, oldest first; none when the
    // transcript could not be read.
    std::function<std::optional<QList<ContextMessage>>(const RecentComposeThread &thread, int limit)>
        loadLatestMessages;

    // The same reads the Messages pane's state makes: the newest 500 rows of the conversation
    // list without drafts, cut at the look-back (a row without a date counts as the distant
    // past), and the conversation's page of messages, its folded-in rows included. The clock is
    // read on the worker thread and must allow that.
    [[nodiscard]] static MessageNotificationSources fromDataLoaders(
        ConversationDataLoaders loaders, const Clock &clock);
};

} // namespace zarvo
