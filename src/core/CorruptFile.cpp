/*
 * Moves a damaged file to a time-stamped name beside it, trying numbered names until one is free.
 * Each try is a rename that refuses to replace anything, so no separate check for existence is
 * needed and none can go stale. A missing source makes the rename fail, which ends the search at
 * once.
 */
#include "core/CorruptFile.h"

#include <QFile>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zarvo::CorruptFile {

namespace {

constexpr int kMaxAttempts = 1000;

enum class Outcome { Moved, NameTaken, Failed };

// Renames without ever replacing an existing file. File systems without the no-replace rename
// get a hard link and an unlink instead, which fails the same way when the name is taken.
Outcome renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Outcome::Moved;
    if (errno == EEXIST)
        return Outcome::NameTaken;
    // These two codes mean that the kernel or file system lacks the no-replace rename; other
    // errors are real failures that a hard link would not cure.
    if (errno != EINVAL && errno != ENOSYS)
        return Outcome::Failed;
    if (::link(from.constData(), to.constData()) != 0)
        return errno == EEXIST ? Outcome::NameTaken : Outcome::Failed;
    // If the old name cannot be removed, the new one is taken away again, so the file does not
    // stay under two names.
    if (::unlink(from.constData()) != 0) {
        ::unlink(to.constData());
        return Outcome::Failed;
    }
    return Outcome::Moved;
}

} // namespace

QString stamp(const QDateTime &now)
{
    return now.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

std::optional<QString> moveAside(const QString &path, const QDateTime &now)
{
    const QByteArray from = QFile::encodeName(path);
    if (from.isEmpty() || from.endsWith('/'))
        return std::nullopt;
    const QByteArray base = from + ".corrupt-" + stamp(now).toLatin1();
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // The first try has no number, so a second file saved within the same second ends in "-2".
        const QByteArray to = attempt == 1 ? base : base + '-' + QByteArray::number(attempt);
        switch (renameNoReplace(from, to)) {
        case Outcome::Moved: {
            const qsizetype slash = to.lastIndexOf('/');
            const QByteArray folder
                = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : to.left(slash));
            // Flushes the folder so that the rename survives a crash. The move has already
            // happened, so a failure here is ignored.
            const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                (void)::fsync(fd);
                ::close(fd);
            }
            return QFile::decodeName(to);
        }
        case Outcome::NameTaken:
            continue;
        case Outcome::Failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace zarvo::CorruptFile
