/*
 * Orders, cuts and joins lists of conversation rows by their last-message time. assemblePage sorts
 * a copy of its candidates and cuts it, while appendingPage and refreshedThreads join two lists by
 * thread id, keeping the first copy met. Only the latter sorts the joined list again. Nothing is
 * kept between calls.
 */
#include "conversations/ConversationPagingPolicy.h"

#include <QSet>
#include <algorithm>

namespace zarvo::ConversationPagingPolicy {

std::optional<QDateTime> nextCursor(const QList<RecentComposeThread> &loadedThreads)
{
    std::optional<QDateTime> earliest;
    for (const RecentComposeThread &thread : loadedThreads) {
        if (!thread.lastMessageDate || !thread.lastMessageDate->isValid())
            continue;
        if (!earliest || *thread.lastMessageDate < *earliest)
            earliest = thread.lastMessageDate;
    }
    return earliest;
}

void sortInPagingOrder(QList<RecentComposeThread> &threads)
{
    std::stable_sort(
        threads.begin(), threads.end(), [](const RecentComposeThread &a, const RecentComposeThread &b) {
            // The strict comparison leaves rows with equal keys in their incoming order, which is
            // how refreshedThreads keeps fresh rows ahead of previous ones.
            return lastMessageSortKey(a) > lastMessageSortKey(b);
        });
}

ConversationPage assemblePage(const QList<RecentComposeThread> &candidates, qsizetype pageSize)
{
    pageSize = std::max<qsizetype>(pageSize, 0);
    QList<RecentComposeThread> sorted = candidates;
    sortInPagingOrder(sorted);

    qsizetype end = std::min(pageSize, sorted.size());
    if (end > 0) {
        const RecentComposeThread &last = sorted.at(end - 1);
        // Undated rows all count as the distant past, so extending the cut from one would pull
        // every remaining undated row into the page.
        if (last.lastMessageDate && last.lastMessageDate->isValid()) {
            const qint64 instant = lastMessageSortKey(last);
            // With keys 9, 7, 7, 7, 5 and a page size of 2, end moves from 2 to 4 and the page
            // holds four rows.
            while (end < sorted.size() && lastMessageSortKey(sorted.at(end)) == instant)
                ++end;
        }
    }

    ConversationPage result;
    // Counts the candidates offered, not the rows left over: exactly pageSize candidates, all
    // kept, still report more.
    result.hasMore = candidates.size() >= pageSize;
    sorted.resize(end);
    result.page = std::move(sorted);
    return result;
}

QList<RecentComposeThread> appendingPage(
    const QList<RecentComposeThread> &page, const QList<RecentComposeThread> &loaded)
{
    QSet<QString> seen;
    seen.reserve(loaded.size() + page.size());
    for (const RecentComposeThread &thread : loaded)
        seen.insert(thread.id);

    QList<RecentComposeThread> joined = loaded;
    for (const RecentComposeThread &thread : page) {
        if (seen.contains(thread.id))
            continue;
        // Recorded while joining, so a thread repeated within the page is also added once.
        seen.insert(thread.id);
        joined.append(thread);
    }
    return joined;
}

QList<RecentComposeThread> refreshedThreads(
    const QList<RecentComposeThread> &freshFirstPage, const QList<RecentComposeThread> &previous)
{
    QSet<QString> seen;
    seen.reserve(freshFirstPage.size() + previous.size());
    for (const RecentComposeThread &thread : freshFirstPage)
        seen.insert(thread.id);

    QList<RecentComposeThread> joined = freshFirstPage;
    for (const RecentComposeThread &thread : previous) {
        if (seen.contains(thread.id))
            continue;
        seen.insert(thread.id);
        joined.append(thread);
    }
    sortInPagingOrder(joined);
    return joined;
}

} // namespace zarvo::ConversationPagingPolicy
