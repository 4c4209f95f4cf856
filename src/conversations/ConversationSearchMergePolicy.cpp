/*
 * Joins loaded rows with the threads of a database search by thread id and sorts the result by
 * date, then title; a loaded row wins over its database copy.
 */
#include "conversations/ConversationSearchMergePolicy.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace zarvo::ConversationSearchMergePolicy {

QList<MessageConversation> merge(
    const QList<MessageConversation> &loadedMatches, const QList<RecentComposeThread> &databaseMatches)
{
    QSet<QString> known;
    for (const MessageConversation &row : loadedMatches) {
        known.insert(row.recent.id);
        // Sibling ids count as shown too; without them a chat folded into a row would appear again
        // as a row of its own.
        for (const RecentComposeThread &sibling : row.recent.consolidatedSiblings)
            known.insert(sibling.id);
    }

    QList<MessageConversation> rows = loadedMatches;
    for (const RecentComposeThread &thread : databaseMatches) {
        if (known.contains(thread.id))
            continue;
        known.insert(thread.id);
        rows.append(MessageConversation { thread, std::nullopt });
    }

    QCollator collator; // the current locale; one per call, as a collator is not shared across threads
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        rows.begin(), rows.end(), [&collator](const MessageConversation &a, const MessageConversation &b) {
            const qint64 da = lastMessageSortKey(a.recent);
            const qint64 db = lastMessageSortKey(b.recent);
            // Titles decide only between equal keys, so undated rows end up last, ordered by
            // title.
            if (da != db)
                return da > db;
            return collator.compare(a.recent.title, b.recent.title) < 0;
        });
    return rows;
}

} // namespace zarvo::ConversationSearchMergePolicy
