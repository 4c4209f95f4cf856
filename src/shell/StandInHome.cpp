#include "shell/StandInHome.h"

#include "core/JsonReader.h"

#include <QDir>
#include <QFileInfo>

namespace zarvo::StandInHome {

bool sendsAreStandIns(const QString &storageHome, const QString &realHome)
{
    if (storageHome.trimmed().isEmpty())
        return false;
    const QFileInfo home(storageHome);
    // Both paths are compared with links resolved, so a link to the real home is still recognised.
    // A path that does not exist resolves to an empty string.
    const QString resolved = home.canonicalFilePath();
    if (resolved.isEmpty() || !home.isDir())
        return false;
    const QString real = QFileInfo(realHome).canonicalFilePath();
    if (!real.isEmpty() && resolved == real)
        return false;
    JsonCaps caps;
    caps.maxBytes = 64 * 1024;
    caps.maxDepth = 4;
    caps.requireObject = true;
    const JsonReadResult marker
        = JsonReader::readJsonFile(QDir(resolved).filePath(QLatin1String(kMarkerFileName)), caps);
    if (!marker)
        return false;
    const auto sends = marker.value->find(kSendsKey);
    // The type is checked first because get<std::string>() throws on another JSON type.
    return sends != marker.value->end() && sends->is_string() && sends->get<std::string>() == kStandIns;
}

} // namespace zarvo::StandInHome
