#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// A request from another screen to open the compose sheet for one recipient; one-shot.
struct PendingComposeRequest {
    // Phone number, e-mail address or WhatsApp id to write to.
    QString recipientHandle;
    std::optional<QString> recipientName;
    // When set, the composer opens in scheduled mode for this time.
    std::optional<QDateTime> scheduledAt;

    bool operator==(const PendingComposeRequest &) const = default;
};

} // namespace zarvo
