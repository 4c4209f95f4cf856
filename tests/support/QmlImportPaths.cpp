/*
 * Links the top-level entries of Qt's QML folder, except the named one, into the scratch folder,
 * then lists that folder in place of Qt's own.
 */
#include "support/QmlImportPaths.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

namespace zarvo::test {

QStringList importPathsWithout(
    const QStringList &importPaths, const QString &scratch, const QString &missingFolder)
{
    const QString qtQml = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    const QDir installed(qtQml);
    for (const QString &entry : installed.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry != missingFolder)
            QFile::link(installed.filePath(entry), QDir(scratch).filePath(entry));
    }
    QStringList paths;
    for (const QString &path : importPaths) {
        // Cleaned on both sides, so a trailing slash cannot keep Qt's folder in the list.
        if (QDir::cleanPath(path) != QDir::cleanPath(qtQml))
            paths.append(path);
    }
    paths.append(scratch);
    return paths;
}

} // namespace zarvo::test
