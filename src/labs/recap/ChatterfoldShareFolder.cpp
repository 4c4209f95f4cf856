/*
 * Names the share folder, checks it and empties it. prepareAtLaunch() runs ensure() first and
 * deletes nothing when that refuses, so the clearing only touches a folder that passed the check.
 */
#include "labs/recap/ChatterfoldShareFolder.h"

#include "core/UserRuntimeFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::ChatterfoldShareFolder {

namespace {

void removeEntry(const QString &path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // lstat describes a link itself, so a link to a folder is not taken for a folder and its
    // target is not entered.
    if (::lstat(native.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // The names are collected before anything is deleted, so the folder does not change under
        // the iterator.
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QStringList children;
        while (it.hasNext())
            children << it.next();
        // rmdir removes only an empty folder, so the children go first.
        for (const QString &child : children)
            removeEntry(child);
        ::rmdir(native.constData());
        return;
    }
    // A link goes, not what it points to.
    ::unlink(native.constData());
}

} // namespace

QString defaultPath()
{
    return UserRuntimeFolder::path() + QLatin1Char('/') + QLatin1String(kFolderName);
}

Result ensure(const QString &path)
{
    if (UserRuntimeFolder::makePrivate(path))
        return { path, {} };
    return { std::nullopt,
        QStringLiteral("The share folder \u201C%1\u201D is not a private folder of this user and was not used.").arg(path) };
}

Result prepareAtLaunch(const QString &path)
{
    Result result = ensure(path);
    if (!result)
        return result;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList entries;
    while (it.hasNext())
        entries << it.next();
    for (const QString &entry : entries)
        removeEntry(entry);
    return result;
}

} // namespace zarvo::ChatterfoldShareFolder
