#include "drafts/IMessageAttachmentSpool.h"

#include "core/AppStoragePaths.h"
#include "core/Crypto.h"
#include "drafts/SpoolFileFlags.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {

using Error = IMessageAttachmentPreparationError;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr const char *kAttachmentsFolder = "draft-attachments";
constexpr const char *kLegacySpoolRoot = "send-spool";
constexpr const char *kSpoolRoot = "ZarvoSendSpool";

UniqueFd openFolder(const QByteArray &path)
{
    return UniqueFd(::open(path.constData(), kFolderFlags));
}

UniqueFd openFolderAt(int parent, const char *name)
{
    return UniqueFd(::openat(parent, name, kFolderFlags));
}

QString freshUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// The names in the folder behind `fd`, "." and ".." left out. The listing reads the very folder
// the descriptor holds, whatever its path names now. Nothing when it cannot be listed.
std::optional<QList<QByteArray>> listFolder(int fd)
{
    const int listFd = ::dup(fd);
    if (listFd < 0)
        return std::nullopt;
    DIR *handle = ::fdopendir(listFd);
    if (!handle) {
        ::close(listFd);
        return std::nullopt;
    }
    ::rewinddir(handle);
    QList<QByteArray> names;
    errno = 0;
    while (const dirent *entry = ::readdir(handle)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
        errno = 0;
    }
    const int failure = errno;
    ::closedir(handle);
    if (failure != 0)
        return std::nullopt;
    return names;
}

// The path that names the finished copy through its identity rather than its folders: the volume
// path of its device and inode on macOS; on Linux, where no such path exists, the descriptor this
// process holds open on it.
QString identityPath(const struct stat &info, int fd)
{
#if defined(__APPLE__)
    (void)fd;
    return QStringLiteral("/.vol/") + QString::number(static_cast<qint32>(info.st_dev)) + QLatin1Char('/')
        + QString::number(static_cast<quint64>(info.st_ino));
#else
    (void)info;
    return QStringLiteral("/proc/") + QString::number(::getpid()) + QStringLiteral("/fd/")
        + QString::number(fd);
#endif
}

struct DigestDeleter {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// The entry being built in the spool; anything it still holds is undone when it goes away.
struct SpoolWork {
    UniqueFd messages;
    UniqueFd root;
    UniqueFd entry;
    UniqueFd copy;
    QByteArray entryName;
    QByteArray copyName;

    ~SpoolWork()
    {
        if (copy.isValid()) {
            SpoolFileFlags::clear(copy.get());
            copy.reset();
        }
        if (entry.isValid()) {
            if (!copyName.isEmpty())
                (void)::unlinkat(entry.get(), copyName.constData(), 0);
            entry.reset();
        }
        if (root.isValid() && !entryName.isEmpty())
            (void)::unlinkat(root.get(), entryName.constData(), AT_REMOVEDIR);
    }
};

} // namespace

IMessageAttachmentSpool::Result IMessageAttachmentSpool::prepareIMessageAttachment(
    const DraftAttachment &attachment, const QString &draftId, const Environment &env)
{
    // The record: a byte count within the limit and a well-formed digest.
    if (!attachment.byte_count || !attachment.sha256)
        return Error::InvalidSnapshot;
    const quint64 byteCount = static_cast<quint64>(*attachment.byte_count);
    if (byteCount > static_cast<quint64>(kMaxSnapshotBytes))
        return Error::InvalidSnapshot;
    const QString expectedDigest = attachment.sha256->toLower();
    static const QRegularExpression digestPattern(QStringLiteral("^[0-9a-f]{64}\\z"));
    if (!digestPattern.match(expectedDigest).hasMatch())
        return Error::InvalidSnapshot;
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]+\\z"));
    if (!idPattern.match(draftId).hasMatch())
        return Error::InvalidSnapshot;

    // The location, on paths only: the draft's own attachment folder, under a managed name.
    const QString home = env.home.value_or(AppStoragePaths::storageRoot());
    const QString expanded = AppStoragePaths::expandTilde(attachment.path);
    if (!expanded.startsWith(QLatin1Char('/')))
        return Error::InvalidSnapshot;
    const QString standardised = QDir::cleanPath(expanded);
    const qsizetype slash = standardised.lastIndexOf(QLatin1Char('/'));
    const QString ownerFolder
        = QDir::cleanPath(home + QStringLiteral("/.orrin-mcp/draft-attachments/") + draftId);
    if (slash <= 0 || standardised.left(slash) != ownerFolder)
        return Error::InvalidSnapshot;
    const QString fileName = standardised.mid(slash + 1);
    if (!attachment.asset_id || !DraftAttachment::isManagedFileName(fileName, *attachment.asset_id))
        return Error::InvalidSnapshot;

    // The walk: one folder at a time from <home>, never through a symbolic link.
    const UniqueFd homeFd = openFolder(QFile::encodeName(home));
    if (!homeFd)
        return Error::InvalidSnapshot;
    const UniqueFd orrinFd = openFolderAt(homeFd.get(), AppStoragePaths::kOrrinFolder);
    if (!orrinFd)
        return Error::InvalidSnapshot;
    const UniqueFd attachmentsFd = openFolderAt(orrinFd.get(), kAttachmentsFolder);
    if (!attachmentsFd)
        return Error::InvalidSnapshot;
    const UniqueFd draftFd = openFolderAt(attachmentsFd.get(), draftId.toUtf8().constData());
    if (!draftFd)
        return Error::InvalidSnapshot;
    // Non-blocking, so that a FIFO or device in the file's place never stalls the send.
    const UniqueFd sourceFd(::openat(draftFd.get(), QFile::encodeName(fileName).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!sourceFd)
        return Error::InvalidSnapshot;

    struct stat source { };
    // A FIFO, device or folder in the file's place is not the managed file at all.
    if (::fstat(sourceFd.get(), &source) != 0 || !S_ISREG(source.st_mode))
        return Error::InvalidSnapshot;
    if (static_cast<quint64>(source.st_size) != byteCount)
        return Error::ChangedSnapshot;
    if (env.afterSnapshotChecked)
        env.afterSnapshotChecked();

    (void)cleanupStaleIMessageAttachmentSpools(env.now ? env.now() : QDateTime::currentDateTimeUtc(), home);

    // The spool root, created on demand and kept private.
    SpoolWork work;
    const UniqueFd libraryFd = openFolderAt(homeFd.get(), "Library");
    if (!libraryFd)
        return Error::SpoolUnavailable;
    work.messages = openFolderAt(libraryFd.get(), "Messages");
    if (!work.messages)
        return Error::SpoolUnavailable;
    if (::mkdirat(work.messages.get(), kSpoolRoot, 0700) != 0 && errno != EEXIST)
        return Error::SpoolUnavailable;
    work.root = openFolderAt(work.messages.get(), kSpoolRoot);
    if (!work.root)
        return Error::SpoolUnavailable;
    (void)::fchmod(work.root.get(), 0700);

    // A fresh entry folder holding one exclusive copy.
    const QByteArray entryName = freshUuid().toLatin1();
    if (::mkdirat(work.root.get(), entryName.constData(), 0700) != 0)
        return Error::SpoolUnavailable;
    work.entryName = entryName;
    work.entry = openFolderAt(work.root.get(), entryName.constData());
    if (!work.entry)
        return Error::SpoolUnavailable;

    QString copyName = freshUuid();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString extension = fileName.mid(dot + 1).toLower();
        static const QRegularExpression extensionPattern(QStringLiteral("^[a-z0-9]{1,12}\\z"));
        if (extensionPattern.match(extension).hasMatch())
            copyName += QLatin1Char('.') + extension;
    }
    const QByteArray copyNameBytes = QFile::encodeName(copyName);
    work.copy = UniqueFd(::openat(work.entry.get(), copyNameBytes.constData(),
        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0400));
    if (!work.copy)
        return Error::SpoolUnavailable;
    work.copyName = copyNameBytes;

    // One pass: every chunk is counted, hashed and written before the next read.
    if (::lseek(sourceFd.get(), 0, SEEK_SET) != 0)
        return Error::ChangedSnapshot;
    Crypto::initialise();
    std::unique_ptr<EVP_MD_CTX, DigestDeleter> digest(EVP_MD_CTX_new());
    if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
        return Error::SpoolUnavailable;
    QByteArray buffer(static_cast<qsizetype>(kCopyBufferBytes), Qt::Uninitialized);
    quint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(sourceFd.get(), buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error::ChangedSnapshot;
        }
        if (got == 0)
            break;
        total += static_cast<quint64>(got);
        if (total > byteCount)
            return Error::ChangedSnapshot;
        if (EVP_DigestUpdate(digest.get(), buffer.constData(), static_cast<size_t>(got)) != 1)
            return Error::SpoolUnavailable;
        if (writeAll(work.copy.get(), QByteArrayView(buffer.constData(), got)) != 0)
            return Error::SpoolUnavailable;
    }
    unsigned char raw[EVP_MAX_MD_SIZE];
    unsigned int rawSize = 0;
    if (EVP_DigestFinal_ex(digest.get(), raw, &rawSize) != 1)
        return Error::SpoolUnavailable;
    const QString actualDigest = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(raw), static_cast<qsizetype>(rawSize)).toHex());
    if (total != byteCount || actualDigest != expectedDigest)
        return Error::ChangedSnapshot;

    // Seal the finished copy and prove what was sealed.
    struct stat sealed { };
    if (::fsync(work.copy.get()) != 0 || ::fchmod(work.copy.get(), 0400) != 0
        || !SpoolFileFlags::seal(work.copy.get()) || ::fstat(work.copy.get(), &sealed) != 0
        || !S_ISREG(sealed.st_mode) || static_cast<quint64>(sealed.st_size) != byteCount)
        return Error::SpoolUnavailable;

    const QUrl url = QUrl::fromLocalFile(identityPath(sealed, work.copy.get()));
    // Ownership passes to the record; the work left behind undoes nothing.
    UniqueFd copy = std::move(work.copy);
    UniqueFd entry = std::move(work.entry);
    UniqueFd root = std::move(work.root);
    work.entryName.clear();
    work.copyName.clear();
    return PreparedIMessageAttachment(
        url, std::move(copy), std::move(entry), std::move(root), copyName, QString::fromLatin1(entryName));
}

int IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(
    const QDateTime &now, const std::optional<QString> &home)
{
    const UniqueFd homeFd = openFolder(QFile::encodeName(home.value_or(AppStoragePaths::storageRoot())));
    if (!homeFd)
        return 0;
    int removed = 0;
    if (const UniqueFd orrinFd = openFolderAt(homeFd.get(), AppStoragePaths::kOrrinFolder))
        removed += cleanupStaleSpool(orrinFd.get(), kLegacySpoolRoot, now);
    if (const UniqueFd libraryFd = openFolderAt(homeFd.get(), "Library")) {
        if (const UniqueFd messagesFd = openFolderAt(libraryFd.get(), "Messages"))
            removed += cleanupStaleSpool(messagesFd.get(), kSpoolRoot, now);
    }
    return removed;
}

int IMessageAttachmentSpool::cleanupStaleSpool(int parentFD, const char *rootName, const QDateTime &now)
{
    const UniqueFd rootFd = openFolderAt(parentFD, rootName);
    if (!rootFd)
        return 0;
    struct stat rootInfo { };
    if (::fstat(rootFd.get(), &rootInfo) != 0)
        return 0;
    const std::optional<QList<QByteArray>> names = listFolder(rootFd.get());
    if (!names)
        return 0;

    // An entry is stale when its modification time, in whole seconds, lies strictly more than an
    // hour before now.
    const qint64 cutoffMs = now.toMSecsSinceEpoch() - kStaleAfterSeconds * 1000;
    int removed = 0;
    for (const QByteArray &name : *names) {
        UniqueFd entryFd = openFolderAt(rootFd.get(), name.constData());
        if (!entryFd)
            continue; // plain files and symbolic links are never touched
        struct stat entryInfo { };
        if (::fstat(entryFd.get(), &entryInfo) != 0
            || !(static_cast<qint64>(entryInfo.st_mtime) * 1000 < cutoffMs))
            continue;
        const QList<QByteArray> inside = listFolder(entryFd.get()).value_or(QList<QByteArray>());
        for (const QByteArray &child : inside) {
            const UniqueFd childFd(::openat(
                entryFd.get(), child.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (childFd)
                SpoolFileFlags::clear(childFd.get());
            (void)::unlinkat(entryFd.get(), child.constData(), 0);
        }
        entryFd.reset();
        if (::unlinkat(rootFd.get(), name.constData(), AT_REMOVEDIR) == 0)
            ++removed;
    }
    return removed;
}

} // namespace zarvo
