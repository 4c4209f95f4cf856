#include "conversations/ConversationHandleMatcher.h"

#include "services/ContactAvatarStore.h"

namespace zarvo {

QSet<QString> RecentComposeThread::canonicalHandleKeys() const
{
    QSet<QString> keys;
    if (std::optional<QString> key = ContactAvatarStore::canonicalKey(handle))
        keys.insert(std::move(*key));
    for (const RecentComposeThread &sibling : consolidatedSiblings) {
        if (std::optional<QString> key = ContactAvatarStore::canonicalKey(sibling.handle))
            keys.insert(std::move(*key));
    }
    return keys;
}

namespace ConversationHandleMatcher {

namespace {

QSet<QString> wantedKeys(const QStringList &handles)
{
    QSet<QString> keys;
    for (const QString &handle : handles) {
        if (std::optional<QString> key = ContactAvatarStore::canonicalKey(handle))
            keys.insert(std::move(*key));
    }
    return keys;
}

} // namespace

std::optional<RecentComposeThread> matchThread(
    const QStringList &handles, const QList<RecentComposeThread> &threads)
{
    const QSet<QString> wanted = wantedKeys(handles);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const RecentComposeThread &thread : threads) {
        if (thread.canonicalHandleKeys().intersects(wanted))
            return thread;
    }
    return std::nullopt;
}

std::optional<MessageConversation> match(
    const QStringList &handles, const QList<MessageConversation> &conversations)
{
    const QSet<QString> wanted = wantedKeys(handles);
    if (wanted.isEmpty())
        return std::nullopt;
    for (const MessageConversation &conversation : conversations) {
        if (conversation.recent.canonicalHandleKeys().intersects(wanted))
            return conversation;
    }
    return std::nullopt;
}

} // namespace ConversationHandleMatcher
} // namespace zarvo
