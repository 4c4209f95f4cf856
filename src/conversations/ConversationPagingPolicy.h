#pragma once

#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace zarvo {

// One page cut from the candidates the database readers returned.
struct ConversationPage {
    QList<RecentComposeThread> page;
    // At least a page's worth of candidates was offered, so older rows may exist.
    bool hasMore = false;
};

// How the conversation list is read a page at a time, newest first, and how pages join.
//
// Paging order: a later last-message date first, a missing date counting as the distant
// past; stable, with no further tie-break.
namespace ConversationPagingPolicy {

// The earliest last-message date of the given rows (siblings are not looked at); none when
// no row has a date. The next page starts before it.
[[nodiscard]] std::optional<QDateTime> nextCursor(const QList<RecentComposeThread> &loadedThreads);

// Sorts the candidates in paging order and takes the first `pageSize`, then every following
// candidate that shares the exact date of the last one taken, so rows of one instant are never
// split across pages. A page size below 0 counts as 0.
[[nodiscard]] ConversationPage assemblePage(const QList<RecentComposeThread> &candidates, qsizetype pageSize);

// The loaded rows unchanged, followed by the rows of the new page whose ids are not loaded
// yet (first occurrence wins), in page order. Nothing is re-sorted.
[[nodiscard]] QList<RecentComposeThread> appendingPage(
    const QList<RecentComposeThread> &page, const QList<RecentComposeThread> &loaded);

// The fresh first page joined with the previous rows it does not contain, sorted in paging
// order: a fresh row replaces its older copy and among equal dates fresh rows come first.
[[nodiscard]] QList<RecentComposeThread> refreshedThreads(
    const QList<RecentComposeThread> &freshFirstPage, const QList<RecentComposeThread> &previous);

// Sorts rows in paging order (stable).
void sortInPagingOrder(QList<RecentComposeThread> &threads);

} // namespace ConversationPagingPolicy
} // namespace zarvo
