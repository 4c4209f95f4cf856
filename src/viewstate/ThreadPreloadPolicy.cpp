/*
 * Decides which transcripts a preload should fetch, using just the list, cache, in-flight set and
 * time passed in; it loads and changes nothing itself.
 */
#include "viewstate/ThreadPreloadPolicy.h"

#include "viewstate/MessageCachePruningPolicy.h"

#include <algorithm>

namespace zarvo::ThreadPreloadPolicy {

QList<MessageConversation> candidates(const QList<MessageConversation> &conversations,
    const ThreadMessageCache &cache, const QSet<QString> &inFlight, const QDateTime &now, int limit)
{
    QList<MessageConversation> result;
    if (limit < 1)
        return result;
    // The limit counts conversations examined, not chosen: with 20 conversations, a limit of 8 and
    // 5 of the first 8 skipped, the result holds 3 and the ninth is not looked at.
    const qsizetype examined = std::min<qsizetype>(conversations.size(), limit);
    for (qsizetype i = 0; i < examined; ++i) {
        const MessageConversation &conversation = conversations.at(i);
        if (inFlight.contains(conversation.id()))
            continue;
        const auto found = cache.find(conversation.id());
        if (found == cache.end()) {
            result.append(conversation);
            continue;
        }
        const ThreadMessageCacheEntry &entry = found->second;
        // Tests for a different date, not a later one, so a last-message date that moved back also
        // causes a reload.
        const bool dateChanged = entry.lastMessageDate != conversation.recent.lastMessageDate;
        const bool emptyWhatsApp
            = conversation.recent.platform == Platform::WhatsApp && entry.messages.isEmpty();
        if (dateChanged || emptyWhatsApp || !MessageCachePruningPolicy::isUsable(entry, now))
            result.append(conversation);
    }
    return result;
}

} // namespace zarvo::ThreadPreloadPolicy
