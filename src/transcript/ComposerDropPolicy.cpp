/*
 * Decides what a drag or drop gives the composer and stores dropped image bytes as a file. A
 * drop's addresses and bytes become payloads, the first usable payload is picked, and a picked
 * path is then judged by attachmentRefusal, which answers with a sentence for the user. Image
 * bytes instead go through writeDroppedImage, which has ensureDropsFolder vet the folder before it
 * creates a file there.
 */
#include "transcript/ComposerDropPolicy.h"

#include "core/UserRuntimeFolder.h"
#include "platform/ImageDecodeBudget.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo::ComposerDropPolicy {

static_assert(kMaxDecodeMegabytes <= ImageDecodeBudget::kProcessLimitMegabytes,
    "the process-wide limit must leave room for a drop's own budget");

std::optional<DropPayload> firstAttachable(const QList<DropPayload> &payloads)
{
    for (const DropPayload &payload : payloads) {
        if (payload.kind == DropPayload::Kind::ImageData) {
            if (!payload.imageData.isEmpty())
                return payload;
            continue;
        }
        const QFileInfo info(payload.filePath);
        // Readability and size are not asked here: an unreadable or empty file is still chosen, so
        // that attachmentRefusal can tell the user why it is not taken.
        if (!payload.filePath.isEmpty() && info.exists() && !info.isDir())
            return payload;
    }
    return std::nullopt;
}

std::optional<QString> attachmentRefusal(const QString &path)
{
    const QFileInfo info(path);
    const QString name = QStringLiteral("\u201C") + info.fileName() + QStringLiteral("\u201D");
    // This test comes before the size tests because QFileInfo gives a missing file the size 0,
    // which would be reported as an empty file.
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return name + QStringLiteral(" can't be read, so it can't be sent.");
    if (info.size() == 0)
        return name + QStringLiteral(" is empty: there is nothing in it to send.");
    if (info.size() > kMaxAttachmentBytes)
        return name + QStringLiteral(" is larger than the 100 MB a file may be. Choose a smaller file.");
    return std::nullopt;
}

std::optional<QString> imageTypeIdentifier(const QStringList &mimeTypes)
{
    QStringList images;
    for (const QString &type : mimeTypes)
        if (type.startsWith(QLatin1String("image/")))
            images.append(type);
    if (images.isEmpty())
        return std::nullopt;
    // PNG wins wherever it stands: image/jpeg followed by image/png gives image/png, while
    // image/jpeg followed by image/gif gives image/jpeg.
    for (const QString &type : images)
        if (type == QLatin1String("image/png"))
            return type;
    return images.first();
}

bool acceptsDrag(const QStringList &urls, const QStringList &mimeTypes)
{
    for (const QString &url : urls)
        if (QUrl(url).isLocalFile())
            return true;
    return imageTypeIdentifier(mimeTypes).has_value();
}

QList<DropPayload> dropPayloads(const QStringList &urls, const QByteArray &imageData)
{
    QList<DropPayload> payloads;
    for (const QString &url : urls) {
        const QUrl parsed(url);
        if (parsed.isLocalFile())
            payloads.append(DropPayload { DropPayload::Kind::FilePath, parsed.toLocalFile(), {} });
    }
    if (payloads.isEmpty() && !imageData.isEmpty())
        payloads.append(DropPayload { DropPayload::Kind::ImageData, {}, imageData });
    return payloads;
}

std::optional<QString> ensureDropsFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is no failure yet, since the checks below judge it. Any other error leads
    // to one more try after the parent folders are made.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (!QDir().mkpath(QFileInfo(folder).absolutePath()) || ::mkdir(path.constData(), 0700) != 0)
            return std::nullopt;
    }
    // lstat describes a link itself, not its target, so a link fails the folder test. Mode 0750
    // leaves 0050 under the mask and is refused; 0700 leaves 0.
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    // A link, another owner's folder or one that others may enter is never written into.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 0077) != 0)
        return std::nullopt;
    return folder;
}

std::optional<QString> writeDroppedImage(const QByteArray &bytes, const QString &folder)
{
    static const QByteArray pngMagic("\x89PNG", 4);
    QByteArray png;
    if (bytes.startsWith(pngMagic)) {
        png = bytes;
    } else {
        QBuffer input;
        input.setData(bytes);
        QImageReader reader(&input);
        // The budget is checked before read(), so an image over it is refused without being
        // decoded.
        if (!ImageDecodeBudget::fits(reader, kMaxDecodeMegabytes))
            return std::nullopt;
        const QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        QBuffer output(&png);
        output.open(QIODevice::WriteOnly);
        if (!image.save(&output, "PNG"))
            return std::nullopt;
    }
    const std::optional<QString> dir = ensureDropsFolder(folder);
    if (!dir)
        return std::nullopt;
    const QString path = QDir(*dir).filePath(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toLower() + QStringLiteral(".png"));
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the open fail if the name exists in any form, a link included, so no existing
    // file is overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    qsizetype written = 0;
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
    while (written < png.size()) {
        const ssize_t n = ::write(fd, png.constData() + written, size_t(png.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // The path is handed out after all bytes are written and synced; otherwise the partial file is
    // removed.
    const bool ok = written == png.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(native.constData());
        return std::nullopt;
    }
    return path;
}

QString defaultDropsFolder()
{
    return QDir(UserRuntimeFolder::path()).filePath(QString::fromLatin1(kDropsFolderName));
}

} // namespace zarvo::ComposerDropPolicy
