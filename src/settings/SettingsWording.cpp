/*
 * Gives the QML views their platform-dependent texts. The plain getters pass the platform's
 * sentence through, while the two status functions take a word from the view and choose the text
 * for it. Nothing is kept between calls, so the result depends on the word and the platform
 * wording alone.
 */
#include "settings/SettingsWording.h"

#include "platform/PlatformWording.h"
#include "settings/NotificationPermissionRow.h"

namespace zarvo {

QString SettingsWording::mediaPreviewsExplanation()
{
    return PlatformWording::mediaPreviewsExplanation();
}

QString SettingsWording::quietHoursCaption()
{
    return PlatformWording::quietHoursCaption();
}

QString SettingsWording::remoteHostingIntro()
{
    return PlatformWording::remoteHostingIntro();
}

QString SettingsWording::remoteHostingAwakeCaption()
{
    return PlatformWording::remoteHostingAwakeCaption();
}

QString SettingsWording::whatsAppDisconnectConfirmation()
{
    return PlatformWording::whatsAppDisconnectConfirmation();
}

QVariantMap SettingsWording::notificationPermission(const QString &status) const
{
    // The starting value is also the fallback: "notDetermined" has no branch of its own. The
    // comparisons are case-sensitive, so "Denied" ends up here as well.
    NotificationAuthorization parsed = NotificationAuthorization::NotDetermined;
    if (status == QLatin1String("denied"))
        parsed = NotificationAuthorization::Denied;
    else if (status == QLatin1String("authorized"))
        parsed = NotificationAuthorization::Authorized;
    else if (status == QLatin1String("provisional"))
        parsed = NotificationAuthorization::Provisional;
    const NotificationPermissionRow row = NotificationPermissionRow::forStatus(parsed);
    // A missing button becomes an empty string, since the map carries plain strings to QML.
    return {
        { QStringLiteral("label"), row.label },
        { QStringLiteral("icon"), row.icon },
        { QStringLiteral("button"), row.button.value_or(QString()) },
    };
}

QString SettingsWording::loginItemNote(const QString &status) const
{
    // This note is optional in the platform wording, so even this status can give an empty text.
    if (status == QLatin1String("requiresApproval"))
        return PlatformWording::loginItemRequiresApprovalNote().value_or(QString());
    if (status == QLatin1String("notFound"))
        return PlatformWording::loginItemNotFoundNote();
    return {};
}

} // namespace zarvo
