#include "core/SafeLogFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::SafeLogFile {

std::optional<UniqueFd> openForAppending(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    const uid_t user = ::getuid();
    const QByteArray file = QFile::encodeName(path);
    // QFileInfo::path() is lexical: it never resolves links, so a linked folder is seen as such.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());

    struct stat st { };
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user)
        return std::nullopt;

    if (::lstat(file.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != user)
            return std::nullopt;
    }

    // O_NOFOLLOW refuses a link put in place after the check above. O_NONBLOCK keeps a pipe
    // swapped in meanwhile from blocking the open; the descriptor is checked once more below.
    UniqueFd fd(::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
        S_IRUSR | S_IWUSR));
    if (!fd)
        return std::nullopt;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user)
        return std::nullopt;
    // Back to ordinary blocking writes.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return std::nullopt;
    return fd;
}

bool append(const QByteArray &bytes, const QString &path)
{
    std::optional<UniqueFd> fd = openForAppending(path);
    if (!fd)
        return false;
    if (::lseek(fd->get(), 0, SEEK_END) == -1)
        return false;
    return writeAll(fd->get(), bytes) == 0;
}

} // namespace zarvo::SafeLogFile
