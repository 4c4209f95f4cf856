/*
 * Replaces a file by writing a temporary neighbour and renaming it over the target. The JSON entry
 * points turn their value into text first and hand it to the same byte writer, so there is a
 * single path to disk. That path opens the folder, creating it if missing, and then does each file
 * step relative to that folder's descriptor. The order of write, flush, close and rename matters:
 * the target name is touched only once the new content is complete. Failures come back as a result
 * with a sentence and, where a system call failed, its errno.
 */
#include "core/AtomicFile.h"
#include "core/UniqueFd.h"

#include "core/Crypto.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::AtomicFile {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
// Keeps "." + name + "." + 16 hex digits + ".tmp" within the 255 bytes a file name may have.
constexpr qsizetype kMaxNameInTemporary = 200;
// Only a name that is already taken uses up another attempt; other errors end the loop at once.
constexpr int kTemporaryAttempts = 8;

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A code of 0 means that no system call failed, so the sentence stands alone without a system text
// after it.
FileWriteResult failure(int code, const QString &sentence)
{
    return FileWriteResult { false, code,
        code ? QStringLiteral("%1: %2").arg(sentence, systemText(code)) : sentence };
}

int openFolder(const QByteArray &folder)
{
    int fd;
    do {
        fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Creates every missing folder of `folder` with mode 0700 (whatever the umask); folders that
// exist already are left as they are. Returns 0 or an errno value.
int makeFolders(const QByteArray &folder)
{
    // The search starts at index 1 so that the root slash is not taken for a folder: "/a/b" makes
    // "/a", then "/a/b".
    for (qsizetype slash = folder.indexOf('/', 1);; slash = folder.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? folder : folder.left(slash);
        // Doubled or trailing slashes give a prefix that ends in "/", whose folder was handled one
        // step earlier.
        if (!prefix.isEmpty() && !prefix.endsWith('/')) {
            if (::mkdir(prefix.constData(), kFolderMode) == 0) {
                // The mode is set through a descriptor opened without following links, so it
                // cannot land on whatever a link swapped in here points to.
                const int fd = ::open(prefix.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0) {
                    (void)::fchmod(fd, kFolderMode);
                    ::close(fd);
                }
            } else if (errno != EEXIST) {
                // EEXIST is also what a plain file in the way gives; opening the folder afterwards
                // with O_DIRECTORY reports that case.
                return errno;
            }
        }
        if (slash < 0)
            return 0;
    }
}

// Owns the folder descriptor for the length of one write, closing it on every return path. Copying
// is disabled because two owners would close the same number twice.
class FolderFd {
public:
    explicit FolderFd(int fd)
        : m_fd(fd)
    {
    }
    ~FolderFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderFd(const FolderFd &) = delete;
    FolderFd &operator=(const FolderFd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

template <typename Json> FileWriteResult writeJson(const QString &path, const Json &json, JsonLayout layout)
{
    std::string text;
    try {
        // dump() throws on invalid UTF-8. This happens before any file is opened, so the existing
        // file is not touched.
        text = layout == JsonLayout::Pretty ? json.dump(2) + '\n' : json.dump();
    } catch (const std::exception &) {
        return failure(
            0, QStringLiteral("Could not save %1: it holds text that is not valid UTF-8.").arg(path));
    }
    return writeAtomically(path, QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace

FileWriteResult writeAtomically(const QString &path, QByteArrayView bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray name = slash < 0 ? native : native.mid(slash + 1);
    // "f" gives ".", "/f" gives "/", and "/a/f" gives "/a".
    const QByteArray folder
        = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : native.left(slash));
    if (name.isEmpty() || name == "." || name == "..")
        return failure(0, QStringLiteral("Could not save %1: the path does not name a file.").arg(path));

    int folderFd = openFolder(folder);
    // Only a missing folder is worth creating; a refused permission or a file in the way goes
    // straight to the failure below.
    if (folderFd < 0 && errno == ENOENT) {
        if (const int code = makeFolders(folder))
            return failure(code, QStringLiteral("Could not create the folder for %1").arg(path));
        folderFd = openFolder(folder);
    }
    if (folderFd < 0)
        return failure(errno, QStringLiteral("Could not open the folder of %1").arg(path));
    const FolderFd dir(folderFd);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
        const std::optional<QByteArray> random = Crypto::randomBytes(8);
        if (!random)
            return failure(0, QStringLiteral("Could not save %1: no random name was available.").arg(path));
        temporary = '.' + name.left(kMaxNameInTemporary) + '.' + random->toHex() + ".tmp";
        do {
            fd = ::openat(dir.get(), temporary.constData(),
                O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, kFileMode);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // After the last attempt errno is still EEXIST, so running out of attempts is reported as a
    // taken name.
    if (fd < 0)
        return failure(errno, QStringLiteral("Could not create a temporary file for %1").arg(path));

    // Captures fd by reference, so once it has been set to -1 the descriptor is not closed twice.
    // The errno value arrives as a copy, which close and unlinkat cannot overwrite.
    const auto abandon = [&](int code, const QString &sentence) {
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(dir.get(), temporary.constData(), 0);
        return failure(code, sentence);
    };

    if (const int code = writeAll(fd, bytes))
        return abandon(code, QStringLiteral("Could not write %1").arg(path));
    // The umask may have narrowed the mode at creation, never widened it; set it exactly.
    if (::fchmod(fd, kFileMode) != 0)
        return abandon(errno, QStringLiteral("Could not set the permissions of %1").arg(path));
    // Must come before the rename: otherwise a power loss could leave the new name on content that
    // never reached the disk.
    if (::fsync(fd) != 0)
        return abandon(errno, QStringLiteral("Could not write %1 to disk").arg(path));
    const int closed = ::close(fd);
    // On Linux the descriptor is gone even when close reports an error, so it must not be closed
    // again; the number may already belong to another thread's file.
    fd = -1;
    if (closed != 0 && errno != EINTR)
        return abandon(errno, QStringLiteral("Could not write %1").arg(path));

    if (::renameat(dir.get(), temporary.constData(), dir.get(), name.constData()) != 0)
        return abandon(errno, QStringLiteral("Could not replace %1").arg(path));

    // Makes the rename itself durable. The new content is complete and in place by now, so a
    // file system that cannot flush folders does not turn the write into a failure.
    (void)::fsync(dir.get());
    return FileWriteResult { true, 0, {} };
}

FileWriteResult writeJsonAtomically(const QString &path, const nlohmann::json &json, JsonLayout layout)
{
    return writeJson(path, json, layout);
}

FileWriteResult writeJsonAtomically(
    const QString &path, const nlohmann::ordered_json &json, JsonLayout layout)
{
    return writeJson(path, json, layout);
}

} // namespace zarvo::AtomicFile
