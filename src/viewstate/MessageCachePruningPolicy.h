#pragma once

#include "viewstate/ThreadMessageCacheEntry.h"

#include <QDateTime>

namespace zarvo {

// Which cached transcripts are usable and which are kept.
namespace MessageCachePruningPolicy {

// A transcript is usable for this long after it was stored (an entry exactly this old still is).
inline constexpr qint64 kMaxEntryAgeMs = 600 * 1000;
inline constexpr int kMaxEntries = 16;

// now − cachedAt ≤ 600 s. An entry stored "in the future" (the wall clock was set back) counts
// as fresh.
[[nodiscard]] bool isUsable(const ThreadMessageCacheEntry &entry, const QDateTime &now);

// Drops the entries that are no longer usable; when more than maxEntries remain, keeps the
// maxEntries most recently used (by lastAccessedAt, then by order of use). A maxEntries below 0
// counts as 0.
[[nodiscard]] ThreadMessageCache pruned(
    const ThreadMessageCache &cache, const QDateTime &now, int maxEntries);

} // namespace MessageCachePruningPolicy
} // namespace zarvo
