/*
 * Keeps the published list in one JSON file that is read and rewritten as a whole. save turns
 * suggestions into rows that share one cachedAt time, and saveRows serialises them. remove is a
 * load, a filter and a saveRows with no lock in between, so a caller must let its queued saves
 * finish first.
 */
#include "labs/dontghost/DontGhostCacheStore.h"

#include "core/AtomicFile.h"
#include "core/JsonReader.h"
#include "labs/dontghost/DontGhostDateText.h"

namespace zarvo {

namespace {

constexpr qint64 kMaxCacheBytes = 16LL * 1024 * 1024;

} // namespace

QList<DontGhostCachedSuggestion> DontGhostCacheStore::load() const
{
    JsonCaps caps;
    caps.maxBytes = kMaxCacheBytes;
    caps.maxDepth = 8;
    const JsonReadResult read = JsonReader::readJsonFile(url, caps);
    if (!read || !read.value->is_array())
        return {};
    QList<DontGhostCachedSuggestion> rows;
    for (const nlohmann::json &element : *read.value) {
        std::optional<DontGhostCachedSuggestion> row = DontGhostCachedSuggestion::fromJson(element);
        // One bad row discards the whole list, including the good rows read before it.
        if (!row)
            return {};
        rows.append(std::move(*row));
    }
    return rows;
}

void DontGhostCacheStore::save(const QList<DontGhostSuggestion> &suggestions, const QDateTime &now) const
{
    const QString cachedAt = DontGhostDateText::format(now);
    QList<DontGhostCachedSuggestion> rows;
    rows.reserve(suggestions.size());
    for (const DontGhostSuggestion &s : suggestions)
        rows.append(DontGhostCachedSuggestion::from(s, cachedAt));
    saveRows(rows);
}

void DontGhostCacheStore::saveRows(const QList<DontGhostCachedSuggestion> &rows) const
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const DontGhostCachedSuggestion &row : rows)
        array.push_back(row.toJson());
    // An indent of -1 writes everything on one line. The replace handler substitutes U+FFFD for
    // invalid UTF-8, where the default handler would throw.
    const std::string bytes = array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)AtomicFile::writeAtomically(url, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// When nothing could be loaded, this writes an empty array.
void DontGhostCacheStore::remove(qint64 threadID) const
{
    QList<DontGhostCachedSuggestion> rows = load();
    rows.removeIf([threadID](const DontGhostCachedSuggestion &row) { return row.threadID == threadID; });
    saveRows(rows);
}

} // namespace zarvo
