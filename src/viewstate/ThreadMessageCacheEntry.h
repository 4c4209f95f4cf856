#pragma once

#include "models/ContextMessage.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <map>
#include <optional>

namespace zarvo {

// One cached conversation transcript. Fixed when made.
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
    // Read from the clock just after cachedAt; reading the entry leaves it alone. Decides which
    // entries are evicted first.
    QDateTime lastAccessedAt;
    // Rises with every store. The clock reads in milliseconds, so several entries stored in one
    // burst share a lastAccessedAt; among those the one stored later counts as the more recent.
    quint64 storeSequence = 0;

    bool operator==(const ThreadMessageCacheEntry &) const = default;
};

// Cached transcripts by conversation id.
using ThreadMessageCache = std::map<QString, ThreadMessageCacheEntry>;

} // namespace zarvo
