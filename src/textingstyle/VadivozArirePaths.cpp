/*
 * Builds the folder paths of the voice data by appending to one root, so a changed storage home
 * moves all three; nothing here touches the disk.
 */
#include "textingstyle/VadivozArirePaths.h"

#include "core/AppStoragePaths.h"

namespace zarvo::VadivozArirePaths {

QString voiceRoot()
{
    return AppStoragePaths::orrinDataFolder() + QStringLiteral("/voice");
}

QString baseDirectory()
{
    return voiceRoot() + QStringLiteral("/base");
}

QString profileDirectory(const QString &profileID)
{
    if (profileID == QLatin1String("base"))
        return baseDirectory();
    return voiceRoot() + QLatin1Char('/') + profileID;
}

} // namespace zarvo::VadivozArirePaths
