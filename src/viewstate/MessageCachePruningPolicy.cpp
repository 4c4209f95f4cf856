/*
 * Picks the cache entries that may stay: pruned() gathers those isUsable() accepts, ranks them by
 * last use only when there are too many, and copies the survivors into a new map.
 */
#include "viewstate/MessageCachePruningPolicy.h"

#include <algorithm>
#include <vector>

namespace zarvo::MessageCachePruningPolicy {

bool isUsable(const ThreadMessageCacheEntry &entry, const QDateTime &now)
{
    return entry.cachedAt.msecsTo(now) <= kMaxEntryAgeMs;
}

ThreadMessageCache pruned(const ThreadMessageCache &cache, const QDateTime &now, int maxEntries)
{
    const std::size_t keep = static_cast<std::size_t>(std::max(maxEntries, 0));
    // Iterators are sorted instead of entries, so no transcript is copied until it is known to
    // stay; they remain valid because `cache` is not changed.
    std::vector<ThreadMessageCache::const_iterator> usable;
    usable.reserve(cache.size());
    for (auto it = cache.cbegin(); it != cache.cend(); ++it) {
        if (isUsable(it->second, now))
            usable.push_back(it);
    }
    if (usable.size() > keep) {
        std::stable_sort(usable.begin(), usable.end(), [](const auto &a, const auto &b) {
            const ThreadMessageCacheEntry &x = a->second;
            const ThreadMessageCacheEntry &y = b->second;
            // Two entries used in the same instant are told apart by the higher use number.
            if (x.lastAccessedAt != y.lastAccessedAt)
                return x.lastAccessedAt > y.lastAccessedAt;
            return x.useSequence > y.useSequence;
        });
        usable.resize(keep);
    }
    ThreadMessageCache result;
    for (const auto &it : usable)
        result.insert(*it);
    return result;
}

} // namespace zarvo::MessageCachePruningPolicy
