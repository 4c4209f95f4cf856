#pragma once

#include "design/WhatsAppMediaFetcher.h"
#include "whatsapp/WhatsAppRPCMethods.h"

#include <optional>

namespace zarvo {

// The attachment bubble's WhatsApp media download over the service's "downloadMedia" call. A
// service error, an answer without a path and a path that is not absolute all end as nothing, so
// the bubble shows its failed state; the reason goes to the log.
class WhatsAppMediaDownloads final : public WhatsAppMediaFetcher {
public:
    explicit WhatsAppMediaDownloads(WhatsAppRPCClient::CallOptions options = {});

    void downloadMedia(const QString &threadJID, const QString &messageID, QObject *context,
        std::function<void(std::optional<QString> path)> done) override;

    // The local file an outcome names: only an absolute path counts.
    [[nodiscard]] static std::optional<QString> localPath(
        const WhatsAppRPCClient::RPCOutcome<WhatsAppRPCClient::MediaDownloadResult> &outcome);

private:
    WhatsAppRPCClient::CallOptions m_options;
};

} // namespace zarvo
