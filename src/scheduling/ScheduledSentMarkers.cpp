#include "scheduling/ScheduledSentMarkers.h"

#include "core/AppStoragePaths.h"
#include "core/AtomicFile.h"
#include "core/JsonReader.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace zarvo::ScheduledSentMarkers {

QString defaultPath()
{
    return QDir(AppStoragePaths::realOrrinDataFolder()).filePath(QString::fromLatin1(kFileName));
}

QSet<QString> read(const QString &path)
{
    JsonCaps caps;
    caps.maxBytes = kMaxFileBytes;
    caps.maxDepth = 2;
    const JsonReadResult parsed = JsonReader::readJsonFile(path, caps);
    if (!parsed || !parsed.value->is_array())
        return {};
    QSet<QString> ids;
    for (const auto &element : *parsed.value) {
        if (!element.is_string())
            return {};
        ids.insert(QString::fromStdString(element.get<std::string>()));
    }
    return ids;
}

bool write(const QString &path, const QSet<QString> &ids)
{
    // AtomicFile would make a missing folder; this file must not.
    struct stat folder { };
    const QByteArray parent = QFile::encodeName(QFileInfo(path).path());
    if (::stat(parent.constData(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return false;
    nlohmann::json array = nlohmann::json::array();
    for (const QString &id : ids)
        array.push_back(id.toStdString());
    return bool(AtomicFile::writeJsonAtomically(path, array, JsonLayout::Compact));
}

} // namespace zarvo::ScheduledSentMarkers
