/*
 * Gives each notification permission state its fixed text name.
 */
#include "platform/DesktopNotifier.h"

namespace zarvo {

QString toString(NotificationAuthorization status)
{
    switch (status) {
    case NotificationAuthorization::NotDetermined:
        return QStringLiteral("notDetermined");
    case NotificationAuthorization::Denied:
        return QStringLiteral("denied");
    case NotificationAuthorization::Authorized:
        return QStringLiteral("authorized");
    case NotificationAuthorization::Provisional:
        return QStringLiteral("provisional");
    }
    // Reached only by a value outside the enumerators, which gives a null string; without a
    // default label, compilers can warn about an unhandled enumerator.
    return {};
}

} // namespace zarvo
