#include "platform/LoginItemTarget.h"

#include <QDir>
#include <QFileInfo>

namespace zarvo::LoginItemTarget {

QString installedDesktopEntry(const QString &executable, const QString &bundleId)
{
    const QString bin = QFileInfo(QDir::cleanPath(executable)).path();
    return QDir::cleanPath(bin + QStringLiteral("/../share/applications/") + bundleId + QStringLiteral(".desktop"));
}

Origin originOf(const QString &executable, const QString &buildFolder, bool installedEntryPresent)
{
    const QString path = QDir::cleanPath(executable);
    // An installation is recognised by its layout first, so that one made into a prefix inside
    // the build folder still counts as installed.
    if (installedEntryPresent && QFileInfo(path).dir().dirName() == QStringLiteral("bin"))
        return Origin::Installed;
    if (!buildFolder.isEmpty() && path.startsWith(QDir::cleanPath(buildFolder) + QLatin1Char('/')))
        return Origin::BuildFolder;
    return Origin::Elsewhere;
}

bool entryServes(
    const QString &entryProgram, Origin entryOrigin, const QString &runningExecutable, Origin runningOrigin)
{
    if (QDir::cleanPath(entryProgram) == QDir::cleanPath(runningExecutable))
        return true;
    return runningOrigin == Origin::BuildFolder && entryOrigin == Origin::Installed;
}

} // namespace zarvo::LoginItemTarget
