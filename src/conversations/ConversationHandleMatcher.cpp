/*
 * Finds conversations by the overlap of two sets of contact keys. The caller's handles and each
 * conversation are reduced to such sets, a folded row giving the keys of its lead and its
 * siblings, and one shared key is enough. A group gives an empty set of handle keys, so the person
 * lookups pass over it; standsFor compares groups by their participants instead.
 */
#include "conversations/ConversationHandleMatcher.h"

#include "services/ContactAvatarStore.h"

namespace zarvo {

namespace {

// A group chat's identifier ("chat…", "group-<row id>", a draft's "imessage-group…" key) holds
// digits that are no one's number.
bool namesAGroup(const RecentComposeThread &thread)
{
    // Either sign is enough: a handle with this prefix counts as a group even if
    // isGroupConversation() says no.
    return thread.isGroupConversation() || thread.handle.startsWith(QLatin1String("imessage-group"));
}

} // namespace

QSet<QString> RecentComposeThread::canonicalHandleKeys() const
{
    QSet<QString> keys;
    if (namesAGroup(*this))
        return keys;
    if (std::optional<QString> key = ContactAvatarStore::canonicalKey(handle))
        keys.insert(std::move(*key));
    for (const RecentComposeThread &sibling : consolidatedSiblings) {
        if (std::optional<QString> key = ContactAvatarStore::canonicalKey(sibling.handle))
            keys.insert(std::move(*key));
    }
    return keys;
}

QSet<QString> RecentComposeThread::participantKeys() const
{
    QSet<QString> keys;
    for (const QString &participant : participantHandles) {
        if (std::optional<QString> key = ContactAvatarStore::canonicalKey(participant))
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
    // An empty set intersects nothing, so the search ends before keys are built for each thread.
    if (wanted.isEmpty())
        return std::nullopt;
    // List order decides when several threads share a key with the handles.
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

bool standsFor(const RecentComposeThread &listed, const RecentComposeThread &wanted)
{
    if (namesAGroup(wanted)) {
        if (!namesAGroup(listed) || listed.platform != wanted.platform)
            return false;
        const QSet<QString> people = wanted.participantKeys();
        // Two groups without participant keys would compare as equal, so an empty set is refused
        // first. The sets must be equal, not just overlap: people A and B do not stand for A, B
        // and C.
        return !people.isEmpty() && listed.participantKeys() == people;
    }
    // A listed group has no handle keys, so it cannot match a wanted person here.
    return listed.canonicalHandleKeys().intersects(wanted.canonicalHandleKeys());
}

} // namespace ConversationHandleMatcher
} // namespace zarvo
