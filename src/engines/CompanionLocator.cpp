/*
 * Resolves a companion's name to a runnable path. locate() first consults the engine's override
 * variable, and only when that is unset or empty does it walk the list from searchFolders() and
 * return the first candidate that passes isRunnableFile(). companionFolder() uses the same list
 * but tests only whether the libexec folder exists, not what is in it.
 */
#include "engines/CompanionLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::CompanionLocator {

Engine birthdayGenerator()
{
    return { QStringLiteral("birthday-generator"), QStringLiteral("ZARVO_BIRTHDAY_GENERATOR_PATH") };
}

Engine textingAnalyticsGenerator()
{
    return { QStringLiteral("texting-analytics-generator"), QStringLiteral("ZARVO_TEXTING_ANALYTICS_GENERATOR_PATH") };
}

Engine chatterfoldGenerator()
{
    return { QStringLiteral("chatterfold-generator"), QStringLiteral("ZARVO_CHATTERFOLD_GENERATOR_PATH") };
}

bool isRunnableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // The type check is needed because a directory can also pass the X_OK test below. stat()
    // follows symbolic links, so a dangling one fails here.
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return ::access(native.constData(), X_OK) == 0;
}

QStringList searchFolders(const QString &executableFolder)
{
    const QString inside = QDir::cleanPath(QDir(executableFolder).absolutePath());
    QStringList folders { inside };
    const QString parent = QFileInfo(inside).path();
    // The root is its own parent, so it yields a single folder. Otherwise there are three:
    // /usr/bin gives /usr/bin, /usr/libexec/zarvo and /usr, in that order.
    if (parent == inside)
        return folders;
    folders << QDir::cleanPath(parent + QStringLiteral("/libexec/zarvo")) << parent;
    return folders;
}

QString companionFolder(const QString &executableFolder)
{
    // The application's folder, then (unless it is the root) libexec/zarvo beside it and the
    // folder above.
    const QStringList folders = searchFolders(executableFolder);
    // Index 1 is the libexec folder only in the three-entry list; the size check keeps the root's
    // one-entry list from being read past its end.
    if (folders.size() == 3 && QFileInfo(folders.at(1)).isDir())
        return folders.at(1);
    return folders.first();
}

std::optional<QString> locate(const Engine &engine, const QString &executableFolder)
{
    const QString override = engine.overrideVariable.isEmpty()
        ? QString()
        : qEnvironmentVariable(engine.overrideVariable.toUtf8().constData());
    if (!override.isEmpty()) {
        if (isRunnableFile(override))
            return QFileInfo(override).absoluteFilePath();
        // An override that cannot be run ends the lookup with none.
        return std::nullopt;
    }
    const QString folder
        = executableFolder.isEmpty() ? QCoreApplication::applicationDirPath() : executableFolder;
    if (folder.isEmpty())
        return std::nullopt;
    for (const QString &candidateFolder : searchFolders(folder)) {
        const QString candidate = QDir(candidateFolder).filePath(engine.fileName);
        if (isRunnableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace zarvo::CompanionLocator
