#pragma once

#include "permissions/WhatsAppAttention.h"
#include "services/DaemonStatus.h"
#include "whatsapp/WhatsAppRecoveryState.h"

#include <QString>
#include <optional>

namespace zarvo {

// The colour of a service state dot: green running or connected, orange on the way, red failed
// or logged out, gray anything else.
enum class StatusDot { green, orange, red, gray };
QString toString(StatusDot dot);

// What the WhatsApp service's supervisor publishes, and whether this account is paired.
struct WhatsAppConnection {
    DaemonStatus status;
    std::optional<QString> baileysState;
    std::optional<WhatsAppRecoveryReason> recovery;
    bool paired = false;

    [[nodiscard]] WhatsAppAttention attention() const { return { status, recovery.has_value(), baileysState }; }
};

// The words and marks of the messaging transports: the service rows, the repair card and its
// rules. Every text is a fixed table per state.
namespace MessagingStatus {

// The reader service row, e.g. "Reader service: restarting in 4s".
[[nodiscard]] QString imessageDaemonLabel(const DaemonStatus &status);
[[nodiscard]] StatusDot imessageDaemonDot(const DaemonStatus &status);

// The WhatsApp connection row: the recovery marker first, then a reported state while running,
// then the supervisor's status.
[[nodiscard]] QString connectionLabel(const WhatsAppConnection &connection);
[[nodiscard]] StatusDot connectionDot(const WhatsAppConnection &connection);

// A transport counts as failing only while it is switched on.
[[nodiscard]] bool imessageFailing(bool enabled, const DaemonStatus &status);
[[nodiscard]] bool whatsappFailing(bool enabled, const WhatsAppConnection &connection);

// The repair card's summary and the detail of each issue row (asked only while failing).
[[nodiscard]] QString repairSummary(bool imessageFailing, bool whatsappFailing);
[[nodiscard]] QString imessageRepairDetail(const DaemonStatus &status);
[[nodiscard]] QString whatsappRepairDetail(const WhatsAppConnection &connection);

// Whole seconds of a delay, the fraction dropped.
[[nodiscard]] QString wholeSeconds(double seconds);

} // namespace MessagingStatus

} // namespace zarvo
