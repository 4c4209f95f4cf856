/*
 * Runs four notification permission states through forStatus() and checks the label, the icon and
 * the missing button of each.
 */
#include "settings/NotificationPermissionRow.h"

#include "platform/PlatformWording.h"

#include <gtest/gtest.h>

using namespace zarvo;

TEST(NotificationPermissionRow, AllowedOnlyWhileTheServiceAnswersAndNoButtonAnywhere)
{
    struct Case {
        NotificationAuthorization status;
        QString label;
        QString icon;
    };
    // The labels come from PlatformWording, so rewording them there needs no change here, while
    // the icon names are fixed in the table.
    const QString allowed = PlatformWording::notificationsAllowed();
    const QString unknown = PlatformWording::notificationsUnknown();
    const std::vector<Case> cases = {
        { NotificationAuthorization::Authorized, allowed, "checkmark.circle.fill" },
        { NotificationAuthorization::Provisional, allowed, "checkmark.circle.fill" },
        // No service answered (or none was asked yet): nothing to request, nothing to open.
        { NotificationAuthorization::Denied, unknown, "questionmark.circle" },
        { NotificationAuthorization::NotDetermined, unknown, "questionmark.circle" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toString(c.status).toStdString());
        const NotificationPermissionRow row = NotificationPermissionRow::forStatus(c.status);
        EXPECT_EQ(row.label, c.label);
        EXPECT_EQ(row.icon, c.icon);
        EXPECT_FALSE(row.button);
        // Needed besides the label comparison, which would still pass if the shared wording itself
        // named that system.
        EXPECT_FALSE(row.label.contains(QLatin1String("macOS")));
    }
}
