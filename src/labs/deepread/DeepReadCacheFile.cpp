/*
 * Keeps the latest deep read on disk as JSON: load() reads a file back into insights, and store()
 * replaces it in one atomic write.
 */
#include "labs/deepread/DeepReadCacheFile.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/JsonReader.h"

#include <QDir>

namespace zarvo::DeepReadCacheFile {

QString defaultPath()
{
    return QDir(AppStoragePaths::orrinDataFolder()).filePath(QString::fromLatin1(kFileName));
}

std::optional<DeepReadInsights> load(const QString &path)
{
    JsonCaps caps;
    // Limits the file to 1 MiB and requires an object at the root, the form toJson() writes.
    caps.maxBytes = 1024 * 1024;
    caps.requireObject = true;
    const JsonReadResult read = JsonReader::readJsonFile(path, caps);
    if (!read)
        return std::nullopt;
    return DeepReadInsights::fromJson(*read.value);
}

void store(const DeepReadInsights &insights, const QString &path)
{
    (void)AtomicFile::writeJsonAtomically(path, insights.toJson(), JsonLayout::Pretty);
}

} // namespace zarvo::DeepReadCacheFile
