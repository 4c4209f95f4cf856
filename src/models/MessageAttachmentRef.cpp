/*
 * Classifies a message attachment as image or video, finds its local file and picks a name to
 * show. Classification tries the media type first and then the path's extension, while the
 * displayed name falls back from the stored name to the path's last component. Both fallbacks
 * share lastComponent, which works on the text alone; only resolvedURL asks the file system.
 */
#include "models/MessageAttachmentRef.h"

#include "core/AppStoragePaths.h"

#include <QFileInfo>
#include <QHashFunctions>

namespace zarvo {

namespace {

// Trailing slashes are removed first, so "/a/b/" gives "b". A lone "/" is kept as it is, since
// cutting after its slash would leave nothing.
QString lastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

// The text after the last "." of the last component; none for a name that only begins with one.
QString lowerExtension(const std::optional<QString> &path)
{
    if (!path)
        return {};
    const QString name = lastComponent(*path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Position 0 is excluded too, so ".png" has no extension, while "a.tar.GZ" gives "gz".
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

bool hasPrefix(const std::optional<QString> &mimeType, const char *prefix)
{
    return mimeType && mimeType->startsWith(QLatin1String(prefix));
}

} // namespace

// A media type of another kind does not rule out the extension: "video/mp4" with a path ending in
// ".jpg" satisfies both isImage and isVideo, so the order in which a caller asks matters.
bool MessageAttachmentRef::isImage() const
{
    if (hasPrefix(mimeType, "image/"))
        return true;
    static const QStringList extensions { "jpg", "jpeg", "png", "gif", "heic", "heif", "webp", "tiff",
        "bmp" };
    return extensions.contains(lowerExtension(path));
}

bool MessageAttachmentRef::isVideo() const
{
    if (hasPrefix(mimeType, "video/"))
        return true;
    static const QStringList extensions { "mov", "mp4", "m4v", "3gp", "avi", "mpg", "mpeg", "mkv" };
    return extensions.contains(lowerExtension(path));
}

std::optional<QUrl> MessageAttachmentRef::resolvedURL() const
{
    if (!path || path->isEmpty())
        return std::nullopt;
    const QString expanded = AppStoragePaths::expandTilde(*path);
    if (!QFileInfo::exists(expanded))
        return std::nullopt;
    return QUrl::fromLocalFile(expanded);
}

QString MessageAttachmentRef::displayName() const
{
    if (name && !name->isEmpty())
        return *name;
    if (path && !path->isEmpty()) {
        const QString last = lastComponent(*path);
        if (!last.isEmpty())
            return last;
    }
    return QStringLiteral("Attachment");
}

// An absent text hashes like an empty one although operator== tells them apart. That only costs a
// collision, as equal attachments still hash alike.
size_t qHash(const MessageAttachmentRef &a, size_t seed)
{
    return qHashMulti(seed, a.path.value_or(QString()), a.mimeType.value_or(QString()),
        a.name.value_or(QString()), a.byteCount, a.whatsappThreadJID.value_or(QString()),
        a.whatsappMessageID.value_or(QString()));
}

} // namespace zarvo
