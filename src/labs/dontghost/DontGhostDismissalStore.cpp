/*
 * Keeps the dismissals in one flat JSON object on disk, read whole and written whole. A dismissal
 * is matched by comparing date texts, so a newer last message brings the thread back without its
 * entry being removed.
 */
#include "labs/dontghost/DontGhostDismissalStore.h"

#include "core/AtomicFile.h"
#include "core/JsonReader.h"
#include "labs/dontghost/DontGhostDateText.h"

namespace zarvo {

QMap<QString, QString> DontGhostDismissalStore::load() const
{
    JsonCaps caps;
    caps.maxBytes = 8LL * 1024 * 1024;
    caps.maxDepth = 4;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(url, caps);
    if (!read)
        return {};
    QMap<QString, QString> map;
    for (auto it = read.value->begin(); it != read.value->end(); ++it) {
        // One value that is not a string discards the whole map, entries already read included.
        if (!it.value().is_string())
            return {};
        map.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }
    return map;
}

void DontGhostDismissalStore::save(const QMap<QString, QString> &dismissals) const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (auto it = dismissals.constBegin(); it != dismissals.constEnd(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    // The replace handler matters: by default dump throws on invalid UTF-8.
    const std::string bytes = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    (void)AtomicFile::writeAtomically(url, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool DontGhostDismissalStore::isDismissed(const DontGhostSuggestion &suggestion) const
{
    return isDismissed(suggestion, load());
}

// Works on a map already loaded, so many threads can be tested with one file read.
bool DontGhostDismissalStore::isDismissed(
    const DontGhostSuggestion &suggestion, const QMap<QString, QString> &dismissals)
{
    const auto it = dismissals.constFind(QString::number(suggestion.threadID));
    return it != dismissals.constEnd() && *it == DontGhostDateText::format(suggestion.lastMessageAt);
}

} // namespace zarvo
