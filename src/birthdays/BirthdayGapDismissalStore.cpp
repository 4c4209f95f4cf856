/*
 * Loads and saves the set of dismissed gap ids as a JSON array of strings. Nothing is cached
 * between calls: load() reads the file anew, and save() replaces the whole list, so a caller that
 * adds an id must pass the earlier ones too.
 */
#include "birthdays/BirthdayGapDismissalStore.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/JsonReader.h"

#include <QStringList>
#include <algorithm>

namespace zarvo::BirthdayGapDismissalStore {

namespace {

constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

} // namespace

QString defaultPath()
{
    return AppStoragePaths::realOrrinDataFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

QSet<QString> load(const QString &path)
{
    JsonCaps caps;
    caps.maxBytes = kMaxBytes;
    const JsonReadResult read = JsonReader::readJsonFile(path, caps);
    if (!read.value || !read.value->is_array())
        return {};
    QSet<QString> ids;
    for (const nlohmann::json &item : *read.value) {
        // One element that is not a string discards the ids already gathered; a partly read list
        // is not returned.
        if (!item.is_string())
            return {};
        ids.insert(QString::fromStdString(item.get<std::string>()));
    }
    return ids;
}

void save(const QSet<QString> &ids, const QString &path)
{
    // A QSet has no fixed order, so sorting makes equal sets give the same array.
    QStringList sorted(ids.begin(), ids.end());
    // Code-point order: UTF-16 code units would put characters beyond U+FFFF before U+E000.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.toStdU32String() < b.toStdU32String();
    });
    // Starts as an explicit array so that an empty set is written as [] and not as null.
    nlohmann::json array = nlohmann::json::array();
    for (const QString &id : sorted)
        array.push_back(id.toStdString());
    (void)AtomicFile::writeJsonAtomically(path, array, JsonLayout::Compact);
}

} // namespace zarvo::BirthdayGapDismissalStore
