/*
 * Picks a folder by trying candidates in order, accepting each on its owner, type and mode on disk
 * rather than on its name.
 */
#include "core/UserRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::UserRuntimeFolder {

bool isPrivate(const QString &path)
{
    struct stat st { };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    // The mask covers every group and other bit: 0700 passes, 0750 leaves 0050 and fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

bool makePrivate(const QString &path)
{
    // A folder left from an earlier run gives EEXIST, and mkdir() does not touch its owner or
    // mode, so isPrivate() has to decide.
    if (path.isEmpty() || (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST))
        return false;
    return isPrivate(path);
}

QString path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivate(runtime))
        return QDir::cleanPath(runtime);
    const QString named = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/zarvo-%1").arg(::geteuid()));
    if (makePrivate(named))
        return named;

    // The name is taken by someone else: a folder of this process's own, made once and kept
    // while it stays private.
    static std::mutex mutex;
    static QString fresh;
    const std::lock_guard guard(mutex);
    // The prefix test also drops a kept folder once the temporary path has changed.
    if (fresh.startsWith(named + u'-') && isPrivate(fresh))
        return fresh;
    QByteArray pattern = QFile::encodeName(named + QStringLiteral("-XXXXXX"));
    fresh = ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
    return fresh;
}

} // namespace zarvo::UserRuntimeFolder
