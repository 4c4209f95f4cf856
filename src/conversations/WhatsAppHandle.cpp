/*
 * Tests a handle's ending against ContactAvatarStore's suffixes; only the group test trims first,
 * so a personal id followed by a space doesn't match.
 */
#include "conversations/WhatsAppHandle.h"

#include "services/ContactAvatarStore.h"

namespace zarvo::WhatsAppHandle {

bool isGroupId(const QString &handle)
{
    return handle.trimmed().endsWith(
        QLatin1String(ContactAvatarStore::kWhatsAppGroupSuffix), Qt::CaseSensitive);
}

bool hasUserIdSuffix(const QString &handle)
{
    return handle.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppUserSuffix), Qt::CaseSensitive);
}

} // namespace zarvo::WhatsAppHandle
