#pragma once

#include "imessage/IDSLookup.h"
#include "imessage/IDSVerdict.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zarvo {

// Asks whether handles are registered for iMessage, so a send to a person without a chat can try
// the services in the best order. Any failure, and no answer within the timeout, gives unknown.
struct IDSCapability {
    using StatusMap = IDSLookup::StatusMap;

    // When set, replaces the identity service: called with the handles exactly as passed to
    // status(), it returns statuses keyed by destination, or nothing for no answer.
    std::function<std::optional<StatusMap>(const QStringList &handles)> lookupOverride;
    // The longest status() waits for the identity service, in seconds.
    double timeoutSeconds = 2.0;
    // The identity service; none means this platform's own (IDSLookup::platformDefault()).
    std::shared_ptr<IDSLookup> lookup;

    // Each handle, exactly as passed in, mapped to its verdict (a handle given twice gives one
    // entry). An empty list answers at once without asking anything. Blocks the calling thread
    // for at most the timeout; safe to call from any thread, and meant for worker threads.
    [[nodiscard]] std::map<QString, IDSVerdict> status(const QStringList &handles) const;

    // The identity-service form of a handle: trimmed; kept as it is when it already begins with
    // "mailto:" or "tel:"; otherwise "mailto:" before a handle with "@" and "tel:" before any
    // other.
    [[nodiscard]] static QString destination(const QString &handle);

    // The verdict of every handle from the statuses of their destinations.
    [[nodiscard]] static std::map<QString, IDSVerdict> verdicts(
        const StatusMap &statuses, const QStringList &handles);
};

} // namespace zarvo
