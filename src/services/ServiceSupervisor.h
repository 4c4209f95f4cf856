#pragma once

#include "services/DaemonStatus.h"

#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// A supervisor of one companion service (the iMessage reader or the WhatsApp service), as the
// application delegate and the control manifest see it.
class ServiceSupervisor {
public:
    virtual ~ServiceSupervisor() = default;
    // Starting a service that already runs does nothing.
    virtual void start() = 0;
    // Ends supervision and stops the service without blocking: terminate, kill after 5 s.
    virtual void stop() = 0;
    // Cancels a pending restart; stops a running service (terminate, wait up to 2 s, kill).
    virtual void stopBlocking() = 0;
    // Asked before every start and restart; true keeps the service down.
    virtual void setSuppressedCheck(std::function<bool()> suppressed) = 0;
    [[nodiscard]] virtual DaemonStatus status() const = 0;
    // The text shown under the status, if any.
    [[nodiscard]] virtual std::optional<QString> lastError() const = 0;
};

} // namespace zarvo
