/*
 * Downloads a message's media through the WhatsApp service and passes on a path only when the file
 * behind it meets the rules for opening. A request goes from downloadMedia() to a background call,
 * whose outcome localPath() reduces to a cleaned path or nothing, asking refusalForLocalFile()
 * about the file itself. Failures look alike to the caller; the log tells them apart.
 */
#include "composition/WhatsAppMediaDownloads.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zarvo {

namespace {
Q_LOGGING_CATEGORY(lcMedia, "zarvo.whatsapp.media")
}

WhatsAppMediaDownloads::WhatsAppMediaDownloads(WhatsAppRPCClient::CallOptions options)
    : m_options(std::move(options))
{
}

void WhatsAppMediaDownloads::downloadMedia(const QString &threadJID, const QString &messageID,
    QObject *context, std::function<void(std::optional<QString> path)> done)
{
    // Missing identifiers are answered without calling the service. The answer is queued, so
    // `done` runs after this method has returned, and is dropped if the context is destroyed
    // first.
    if (threadJID.isEmpty() || messageID.isEmpty()) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // The file checks touch the disk, so they run on the worker with the call.
    WhatsAppRPCClient::runInBackground<std::optional<QString>>(
        [threadJID, messageID, options = m_options] {
            // Works on copies of the identifiers and options, so the worker never touches this
            // object, which may be gone by then.
            return localPath(WhatsAppRPCClient::downloadMediaSync(threadJID, messageID, options));
        },
        context, std::move(done));
}

std::optional<QString> WhatsAppMediaDownloads::localPath(
    const WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::MediaDownloadResult> &outcome)
{
    if (!outcome) {
        qCWarning(lcMedia) << "media download failed:" << outcome.error->description();
        return std::nullopt;
    }
    const QString &path = outcome.value->path;
    // A relative path would be resolved against this process's working directory, not the
    // service's.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qCWarning(lcMedia) << "media download answered a path that is not absolute";
        return std::nullopt;
    }
    // Cleaning is purely textual: "/a/b/../c.jpg" becomes "/a/c.jpg". The cleaned text is both
    // examined and returned, so the check and the caller speak of the same path.
    const QString cleaned = QDir::cleanPath(path);
    if (const std::optional<QString> refusal = refusalForLocalFile(cleaned)) {
        qCWarning(lcMedia) << "media download answered a file that is not opened:" << *refusal;
        return std::nullopt;
    }
    return cleaned;
}

// Returns the first reason that applies. Any one execute bit is enough: mode 0644 passes, while
// 0654 is refused for the group's bit.
std::optional<QString> WhatsAppMediaDownloads::refusalForLocalFile(const QString &path)
{
    struct stat info { };
    // lstat describes a link itself; stat would follow it, and the link test below could never be
    // true.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("it cannot be examined (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("it is a symbolic link");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (info.st_uid != ::getuid())
        return QStringLiteral("it belongs to another user");
    // The desktop's opener runs what it can run: a program or a launcher must never be handed on.
    if (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))
        return QStringLiteral("it is executable");
    // Judged by name alone, in any letter case, so "photo.DESKTOP" is refused even without an
    // execute bit.
    if (path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        return QStringLiteral("it is a desktop entry");
    return std::nullopt;
}

} // namespace zarvo
