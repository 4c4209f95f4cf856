/*
 * Turns a login item status into a fixed identifier, not a sentence for display.
 */
#include "platform/LoginItem.h"

namespace zarvo {

QString toString(LoginItemStatus status)
{
    switch (status) {
    case LoginItemStatus::NotRegistered:
        return QStringLiteral("notRegistered");
    case LoginItemStatus::Enabled:
        return QStringLiteral("enabled");
    case LoginItemStatus::RequiresApproval:
        return QStringLiteral("requiresApproval");
    case LoginItemStatus::NotFound:
        return QStringLiteral("notFound");
    }
    // Reached only by a value outside the enumeration; gives a null string.
    return {};
}

} // namespace zarvo
