#pragma once

#include "services/DaemonStatus.h"

#include <QString>
#include <optional>

namespace zarvo {

// What the WhatsApp service's supervisor publishes that decides whether the user must act.
struct WhatsAppAttention {
    DaemonStatus status;
    // A recovery (a logged-out or unreadable session being replaced) is under way.
    bool recoveryStateSet = false;
    // The connection state the service last reported; none before its first report.
    std::optional<QString> connectionState;

    // The session must be paired again: a recovery is under way, or the service reported
    // "logged_out" or "session_unreadable".
    [[nodiscard]] bool needsReconnect() const;
    // needsReconnect, or the service gave up or was stopped. Running, backing off, idle and
    // starting never need attention by themselves.
    [[nodiscard]] bool needsUserAttention() const;
};

} // namespace zarvo
