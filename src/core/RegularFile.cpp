/*
 * Opens the path first and judges the open descriptor afterwards, so the type and size checked
 * belong to the very file that is read, even if the path is replaced meanwhile. Each failing step
 * returns at once with a kind, an errno value or 0, and a sentence, so a result holds either bytes
 * or an error. A small guard owns the descriptor and closes it on every return after the open.
 */
#include "core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::RegularFile {

namespace {

ReadResult failure(ErrorKind kind, int code, const QString &message)
{
    return ReadResult { std::nullopt, Error { kind, code, message } };
}

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

ReadResult read(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since building the message may make calls that overwrite errno.
        const int code = errno;
        if (code == ENOENT)
            return failure(ErrorKind::NotFound, code, QStringLiteral("%1 does not exist.").arg(path));
        if (code == ELOOP)
            return failure(ErrorKind::NotRegularFile, code,
                QStringLiteral("%1 is a symbolic link, not a regular file.").arg(path));
        return failure(
            ErrorKind::IoError, code, QStringLiteral("Could not open %1: %2").arg(path, systemText(code)));
    }
    const Fd file(fd);

    struct stat info { };
    if (::fstat(file.get(), &info) != 0) {
        const int code = errno;
        return failure(
            ErrorKind::IoError, code, QStringLiteral("Could not open %1: %2").arg(path, systemText(code)));
    }
    if (!S_ISREG(info.st_mode))
        return failure(ErrorKind::NotRegularFile, 0, QStringLiteral("%1 is not a regular file.").arg(path));
    const auto tooLarge = [&] {
        return failure(ErrorKind::TooLarge, 0,
            QStringLiteral("%1 is larger than the %2 bytes allowed.").arg(path).arg(maxBytes));
    };
    // A negative cap refuses every regular file, even an empty one; a file of exactly maxBytes
    // passes.
    if (maxBytes < 0 || info.st_size > maxBytes)
        return tooLarge();

    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            return failure(ErrorKind::IoError, code,
                QStringLiteral("Could not read %1: %2").arg(path, systemText(code)));
        }
        if (got == 0)
            break;
        // Checked before appending, so the kept bytes never exceed the cap: with a cap of 100000,
        // a first chunk of 65536 fits, but a second full one would make 131072 and is refused.
        if (bytes.size() + got > maxBytes)
            return tooLarge();
        bytes.append(buffer, got);
    }
    return ReadResult { std::move(bytes), std::nullopt };
}

} // namespace zarvo::RegularFile
