/*
 * Builds the notification row from the authorization: Authorized and Provisional share the allowed
 * wording, and every other value gets the unknown wording.
 */
#include "settings/NotificationPermissionRow.h"

#include "platform/PlatformWording.h"

namespace zarvo {

NotificationPermissionRow NotificationPermissionRow::forStatus(NotificationAuthorization status)
{
    NotificationPermissionRow row;
    switch (status) {
    case NotificationAuthorization::Authorized:
    case NotificationAuthorization::Provisional:
        row.label = PlatformWording::notificationsAllowed();
        row.icon = QStringLiteral("checkmark.circle.fill");
        break;
    case NotificationAuthorization::NotDetermined:
    case NotificationAuthorization::Denied:
    default:
        row.label = PlatformWording::notificationsUnknown();
        row.icon = QStringLiteral("questionmark.circle");
        break;
    }
    // Set after the switch because the button text does not depend on the status; it comes from
    // the platform wording.
    row.button = PlatformWording::notificationsSettingsButton();
    return row;
}

} // namespace zarvo
