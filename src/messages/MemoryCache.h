#pragma once

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <optional>

namespace zarvo {

// A count-limited in-memory cache that any thread may use. Entries may be evicted at any time
// (the least recently used go first once the limit is reached); values are copied in and out.
template <typename Key, typename Value> class MemoryCache {
public:
    explicit MemoryCache(qsizetype countLimit) { m_cache.setMaxCost(countLimit); }

    [[nodiscard]] std::optional<Value> value(const Key &key) const
    {
        QMutexLocker lock(&m_mutex);
        if (const Value *found = m_cache.object(key))
            return *found;
        return std::nullopt;
    }

    void insert(const Key &key, const Value &value)
    {
        QMutexLocker lock(&m_mutex);
        m_cache.insert(key, new Value(value), 1);
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_cache.clear();
    }

    [[nodiscard]] qsizetype size() const
    {
        QMutexLocker lock(&m_mutex);
        return m_cache.size();
    }

    [[nodiscard]] qsizetype countLimit() const { return m_cache.maxCost(); }

private:
    mutable QMutex m_mutex;
    // object() reorders the recently-used list, so lookups take the lock like writes do.
    mutable QCache<Key, Value> m_cache;
};

} // namespace zarvo
