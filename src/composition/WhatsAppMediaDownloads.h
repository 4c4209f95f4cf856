#pragma once

#include "design/WhatsAppMediaFetcher.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <optional>

namespace zarvo {

// The attachment bubble's WhatsApp media download over the service's "downloadMedia" call. A
// service error, an answer without a path, a path that is not absolute and a file that is not
// safe to open all end as nothing, so the bubble shows its failed state; the reason goes to the
// log.
class WhatsAppMediaDownloads final : public WhatsAppMediaFetcher {
public:
    explicit WhatsAppMediaDownloads(WhatsAppRPCClient::CallOptions options = {});

    void downloadMedia(const QString &threadJID, const QString &messageID, QObject *context,
        std::function<void(std::optional<QString> path)> done) override;

    // The local file an outcome names: only an absolute path to a file that passes
    // refusalForLocalFile counts. Examines the file: call it off the main thread.
    [[nodiscard]] static std::optional<QString> localPath(
        const WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::MediaDownloadResult> &outcome);

    // Why the file at the path must not be shown or opened, or nothing when it may: it has to be
    // a regular file (not a link) of this user, without an execute bit and not a desktop entry,
    // since the desktop's opener may run either.
    [[nodiscard]] static std::optional<QString> refusalForLocalFile(const QString &path);

private:
    WhatsAppRPCClient::CallOptions m_options;
};

} // namespace zarvo
