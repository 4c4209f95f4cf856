/*
 * Derives thread keys and splits a conversation list into pinned and remaining rows. The split
 * asks the caller's lookup about each conversation, keeps the returned entry beside it while
 * sorting, and drops the entry at the end. No state is kept between calls.
 */
#include "priorities/ThreadPriorityPolicy.h"

#include <QCollator>
#include <algorithm>
#include <utility>

namespace zarvo::ThreadPriorityPolicy {

std::optional<QString> threadKey(Platform platform, std::optional<qint64> threadID, const QString &handle)
{
    switch (platform) {
    case Platform::IMessage:
        if (!threadID)
            return std::nullopt;
        return QString::number(*threadID);
    case Platform::WhatsApp:
        if (handle.isEmpty())
            return std::nullopt;
        return handle;
    }
    return std::nullopt;
}

std::optional<QString> threadKey(const RecentComposeThread &thread)
{
    return threadKey(thread.platform, thread.threadID, thread.handle);
}

ThreadPriorityMap parse(const std::optional<QByteArray> &data)
{
    return ThreadPrioritiesFile::decode(data).priorities;
}

ThreadPriorityPartition partition(const QList<MessageConversation> &conversations, const Lookup &priorityFor)
{
    ThreadPriorityPartition out;
    std::vector<std::pair<MessageConversation, ThreadPriorityEntry>> flagged;
    for (const MessageConversation &conversation : conversations) {
        // Calling an empty std::function throws, so without a lookup every conversation goes to
        // the rest.
        std::optional<ThreadPriorityEntry> entry = priorityFor ? priorityFor(conversation) : std::nullopt;
        if (entry)
            flagged.emplace_back(conversation, std::move(*entry));
        else
            out.rest.append(conversation);
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Levels 1, 3, 1 with date keys 10, 50, 20 come out as third, first, second: the date matters
    // only within a level. The sort must be stable to keep full ties in input order.
    std::stable_sort(flagged.begin(), flagged.end(), [&collator](const auto &a, const auto &b) {
        // The number is compared as given; keeping it within 1 to 3 is up to the lookup.
        if (a.second.level != b.second.level)
            return a.second.level < b.second.level;
        const qint64 dateA = lastMessageSortKey(a.first.recent);
        const qint64 dateB = lastMessageSortKey(b.first.recent);
        if (dateA != dateB)
            return dateA > dateB;
        return collator.compare(a.first.recent.title, b.first.recent.title) < 0;
    });
    out.priority.reserve(qsizetype(flagged.size()));
    for (auto &pair : flagged)
        out.priority.append(std::move(pair.first));
    return out;
}

} // namespace zarvo::ThreadPriorityPolicy
