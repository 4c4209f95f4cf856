/*
 * Makes, checks and deletes folders through lstat(), which describes a link itself and not its
 * target. ensure() creates missing folders from the top down and leaves the verdict to
 * isPrivate(), so an existing folder faces the same test as a new one.
 */
#include "core/PrivateFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::PrivateFolder {

bool isPrivate(const QString &path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The mask covers group and other bits: 0700 passes, 0750 leaves 0050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

bool ensure(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty() || !QDir::isAbsolutePath(clean))
        return false;
    const QString parent = QFileInfo(clean).path();
    struct stat st { };
    // With only /a present, /a/b/c recurses once, making b before c.
    if (parent != clean && ::lstat(QFile::encodeName(parent).constData(), &st) != 0 && !ensure(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivate(clean);
}

QString userBase()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder must already be private; the cache paths below are returned unchecked.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivate(runtime))
        return QDir::cleanPath(runtime);
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.isEmpty() && QDir::isAbsolutePath(cache))
        return QDir::cleanPath(cache);
    return QDir::homePath() + QStringLiteral("/.cache");
}

void removeTree(const QString &path)
{
    struct stat st { };
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(native.constData());
        return;
    }
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Names are gathered first, so deleting does not change the folder while it is being read.
    QStringList children;
    while (it.hasNext())
        children << it.next();
    for (const QString &child : children)
        removeTree(child);
    ::rmdir(native.constData());
}

} // namespace zarvo::PrivateFolder
