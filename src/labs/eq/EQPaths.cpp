#include "labs/eq/EQPaths.h"

#include "core/AppStoragePaths.h"

namespace zarvo {

EQPaths EQPaths::standard()
{
    return { AppStoragePaths::messagesDatabasePath(),
        AppStoragePaths::orrinDataFolder() + QStringLiteral("/contacts-cache.json") };
}

EQPaths EQPaths::below(const QString &home)
{
    return { home + QStringLiteral("/Library/Messages/chat.db"),
        home + QLatin1Char('/') + QLatin1String(AppStoragePaths::kOrrinFolder) + QStringLiteral("/contacts-cache.json") };
}

} // namespace zarvo
