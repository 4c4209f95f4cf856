#pragma once

#include "platform/DesktopNotifier.h"

#include <QString>
#include <optional>

namespace zarvo {

// What the notifications card shows for the notification permission: a sentence, a symbol and,
// where the desktop has a place to change it, a button. The desktop's notification service
// either answers (allowed) or not; it has no prompt and no settings page, so no button is
// offered. Pure.
struct NotificationPermissionRow {
    QString label;
    QString icon;
    std::optional<QString> button;

    static NotificationPermissionRow forStatus(NotificationAuthorization status);

    bool operator==(const NotificationPermissionRow &) const = default;
};

} // namespace zarvo
