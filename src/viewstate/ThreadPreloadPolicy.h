#pragma once

#include "conversations/MessageConversation.h"
#include "viewstate/ThreadMessageCacheEntry.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace zarvo {

// Which conversations of a list need their transcript loaded ahead of being opened.
namespace ThreadPreloadPolicy {

// Conversations examined per preload call, and messages loaded for each.
inline constexpr int kMaxCandidates = 8;
inline constexpr int kMessagesPerConversation = 60;

// Looks at the first `limit` conversations only (a limit below 1 gives none), in list order, and
// takes each one not being loaded that has no entry, an entry with another last-message date
// (none differs from a date), an empty entry when it is a WhatsApp conversation, or an entry
// older than the usable age.
[[nodiscard]] QList<MessageConversation> candidates(const QList<MessageConversation> &conversations,
    const ThreadMessageCache &cache, const QSet<QString> &inFlight, const QDateTime &now, int limit);

} // namespace ThreadPreloadPolicy
} // namespace zarvo
