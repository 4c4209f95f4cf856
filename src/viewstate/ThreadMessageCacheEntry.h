#pragma once

#include "models/ContextMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <map>
#include <optional>

namespace zarvo {

// One cached conversation transcript. Fixed when made, but for when it was last used.
struct ThreadMessageCacheEntry {
    // In the order the loader returned them.
    QList<ContextMessage> messages;
    // The conversation's last-message date when the entry was stored; tells a stale transcript.
    std::optional<QDateTime> lastMessageDate;
    // The loader said the whole history is here.
    bool hasLoadedAllAvailableHistory = false;
    // The stored time of the oldest row read, in the platform's cursor unit: where the next older
    // page starts. None when the loader gave none (the view then rebuilds one from a date).
    std::optional<qint64> olderCursor;
    // The entry's age counts from here.
    QDateTime cachedAt;
    // When the entry was last stored or read. Decides which entries are evicted first, so the
    // transcript on screen, read as it is shown, outlives the ones preloaded after it.
    QDateTime lastAccessedAt;
    // Rises with every store and every read. The clock reads in milliseconds, so several entries
    // used in one burst share a lastAccessedAt; among those the one used later counts as the more
    // recent.
    quint64 useSequence = 0;

    bool operator==(const ThreadMessageCacheEntry &) const = default;
};

// Cached transcripts by conversation id.
using ThreadMessageCache = std::map<QString, ThreadMessageCacheEntry>;

} // namespace zarvo
