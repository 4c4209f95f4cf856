#include "composition/WhatsAppMediaDownloads.h"

#include <QDir>
#include <QLoggingCategory>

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
    if (threadJID.isEmpty() || messageID.isEmpty()) {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    WhatsAppRPCClient::downloadMedia(
        threadJID, messageID, context,
        [done = std::move(done)](
            WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::MediaDownloadResult> outcome) {
            done(localPath(outcome));
        },
        m_options);
}

std::optional<QString> WhatsAppMediaDownloads::localPath(
    const WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::MediaDownloadResult> &outcome)
{
    if (!outcome) {
        qCWarning(lcMedia) << "media download failed:" << outcome.error->description();
        return std::nullopt;
    }
    const QString &path = outcome.value->path;
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        qCWarning(lcMedia) << "media download answered a path that is not absolute";
        return std::nullopt;
    }
    return QDir::cleanPath(path);
}

} // namespace zarvo
