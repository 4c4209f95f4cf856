#pragma once

#include "models/ContextMessage.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// One message of a candidate thread, as the scanners read it.
struct DontGhostMessage {
    qint64 id = 0; // the message's id in its source database
    bool fromMe = false;
    std::optional<QString> senderName;
    QString body; // as shown, never empty
    QDateTime sentAt;

    bool operator==(const DontGhostMessage &) const = default;

    // The transcript record the card's preview draws: only from_me, sender_name, body and
    // sent_at (whole seconds, UTC) are set.
    [[nodiscard]] ContextMessage contextMessage() const;
};

} // namespace zarvo
