#pragma once

#include "services/DaemonStatus.h"

#include <QString>
#include <optional>

namespace zarvo {

// Why the WhatsApp service is not running, in words for the user: the pairing window shows it
// when a start goes nowhere, and a send that finds no service says it instead of asking the user
// to turn on a WhatsApp that is on. The supervisor publishes the reason for the whole process
// whenever its status or error changes; RPC workers read it.
namespace WhatsAppServiceAvailability {

inline const QString kServiceMissing = QStringLiteral(
    "Zarvo couldn't start WhatsApp: its WhatsApp service (pelta-drafts-daemon) isn't installed with the app.");
inline const QString kDidNotStart
    = QStringLiteral("Zarvo couldn't start WhatsApp. Open Settings to see WhatsApp's status.");

// The reason for a supervisor in `status` with its last error, knowing whether the service's
// program is there; empty while it runs, and when it was never asked to start.
[[nodiscard]] QString notRunningReason(
    const DaemonStatus &status, const std::optional<QString> &lastError, bool executableFound);

// The process-wide reason (thread-safe); empty when none is known.
void publish(const QString &reason);
[[nodiscard]] QString published();

} // namespace WhatsAppServiceAvailability
} // namespace zarvo
