#include "labs/recap/ChatterfoldShareFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::ChatterfoldShareFolder {

namespace {

// A real folder of this user's that nobody else may enter.
bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

// Makes the folder 0700 if it is missing (its parent must exist) and checks it.
bool makePrivateFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

QString runtimeParent()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString fallback = QDir::tempPath() + QStringLiteral("/zarvo-%1").arg(::geteuid());
    (void)makePrivateFolder(fallback);
    return fallback;
}

void removeEntry(const QString &path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QStringList children;
        while (it.hasNext())
            children << it.next();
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
    return runtimeParent() + QLatin1Char('/') + QLatin1String(kFolderName);
}

Result ensure(const QString &path)
{
    if (makePrivateFolder(path))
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
