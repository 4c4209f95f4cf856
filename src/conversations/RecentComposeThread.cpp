/*
 * Derives values from a conversation row: whether it is a group, the recipient it stands for, its
 * equality and hash, and a sort key. Equality and hash both descend into the folded siblings and
 * have to be changed together when a field is added, since equal rows must hash alike.
 */
#include "conversations/RecentComposeThread.h"

#include "conversations/WhatsAppHandle.h"

#include <algorithm>
#include <limits>

namespace zarvo {

bool RecentComposeThread::isGroupConversation() const
{
    if (isGroup)
        return true;
    return platform == Platform::WhatsApp && WhatsAppHandle::isGroupId(handle);
}

ComposeRecipient RecentComposeThread::recipient() const
{
    ComposeRecipient result;
    result.id = QStringLiteral("recent-") + id;
    result.title = title;
    result.subtitle = subtitle;
    result.handle = handle;
    // A title that merely repeats the handle is no name, so the name keeps its default.
    if (title != handle)
        result.name = title;
    result.platform = platform;
    result.threadID = threadID;
    return result;
}

bool operator==(const RecentComposeThread &a, const RecentComposeThread &b)
{
    // The four-iterator form of std::equal also compares the lengths, so lists of different size
    // are unequal rather than read past the end.
    return a.id == b.id && a.platform == b.platform && a.handle == b.handle && a.title == b.title
        && a.subtitle == b.subtitle && a.threadID == b.threadID && a.lastMessageDate == b.lastMessageDate
        && a.unreadCount == b.unreadCount && a.isGroup == b.isGroup && a.chatGUID == b.chatGUID
        && a.serviceName == b.serviceName && a.lastMessagePreview == b.lastMessagePreview
        && a.lastMessageFromMe == b.lastMessageFromMe && a.participantHandles == b.participantHandles
        && std::equal(a.consolidatedSiblings.begin(), a.consolidatedSiblings.end(),
            b.consolidatedSiblings.begin(), b.consolidatedSiblings.end());
}

namespace {

// The result serves as the seed for the next field, which chains the fields in order. An absent
// value still mixes in a false.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    using ::qHash;
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

size_t qHash(const RecentComposeThread &thread, size_t seed)
{
    using ::qHash;
    size_t h
        = qHashMulti(seed, thread.id, int(thread.platform), thread.handle, thread.title, thread.subtitle);
    h = hashOptional(thread.threadID, h);
    h = hashOptional(thread.lastMessageDate, h);
    h = qHashMulti(h, thread.unreadCount, thread.isGroup);
    h = hashOptional(thread.chatGUID, h);
    h = hashOptional(thread.serviceName, h);
    h = qHashMulti(h, thread.lastMessagePreview, thread.lastMessageFromMe, thread.participantHandles);
    // Recurses through the siblings' own siblings and ends at rows whose list is empty.
    for (const RecentComposeThread &sibling : thread.consolidatedSiblings)
        h = qHash(sibling, h);
    return qHash(thread.consolidatedSiblings.size(), h);
}

qint64 lastMessageSortKey(const RecentComposeThread &thread)
{
    // An invalid date counts as missing. Zero would not do as the fallback, because dates before
    // 1970 give negative numbers.
    if (!thread.lastMessageDate || !thread.lastMessageDate->isValid())
        return std::numeric_limits<qint64>::min();
    return thread.lastMessageDate->toMSecsSinceEpoch();
}

} // namespace zarvo
