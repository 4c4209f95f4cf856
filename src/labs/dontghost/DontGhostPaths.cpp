/*
 * Builds the full path of each file the tool uses by appending fixed relative parts to the home
 * folder. Nothing here touches the disk, so a path may name a file that does not exist and callers
 * have to check.
 */
#include "labs/dontghost/DontGhostPaths.h"

#include "core/AppStoragePaths.h"

namespace zarvo {

DontGhostPaths DontGhostPaths::storageHome()
{
    // The root is looked up at this call and then held in the returned value.
    return { AppStoragePaths::storageRoot() };
}

QString DontGhostPaths::chatDatabase() const
{
    return home + QStringLiteral("/Library/Messages/chat.db");
}

QString DontGhostPaths::whatsAppDatabase() const
{
    return home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kPeltaFolder) + QStringLiteral("/messages.db");
}

QString DontGhostPaths::contactsCache() const
{
    return AppStoragePaths::contactsSideFileBelow(home);
}

QString DontGhostPaths::cacheFile() const
{
    return home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kOrrinFolder)
        + QStringLiteral("/dont-ghost-cache.json");
}

QString DontGhostPaths::dismissalsFile() const
{
    return home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kOrrinFolder)
        + QStringLiteral("/dont-ghost-dismissals.json");
}

} // namespace zarvo
