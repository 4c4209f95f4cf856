#pragma once

#include "labs/dontghost/DontGhostCachedSuggestion.h"
#include "labs/dontghost/DontGhostSuggestion.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zarvo {

// The last published list, one compact JSON row per suggestion, camelCase keys. Reading any
// damage (missing file, invalid JSON, a row missing a key or of a wrong type) gives no rows,
// without a message and without moving the file aside; write failures are silent and leave
// the previous file. Safe on any thread: every write is an atomic replacement.
struct DontGhostCacheStore {
    QString url;

    [[nodiscard]] QList<DontGhostCachedSuggestion> load() const;
    void save(const QList<DontGhostSuggestion> &suggestions, const QDateTime &now) const;
    void saveRows(const QList<DontGhostCachedSuggestion> &rows) const;
    // Rewrites the file without the rows of this thread number, whatever their platform.
    void remove(qint64 threadID) const;
};

} // namespace zarvo
