/*
 * Gives the paths of the Messages database and the contacts side file, at their standard places or
 * below one home.
 */
#include "labs/eq/EQPaths.h"

#include "core/AppStoragePaths.h"

namespace zarvo {

EQPaths EQPaths::standard()
{
    return { AppStoragePaths::messagesDatabasePath(), AppStoragePaths::contactsSideFile() };
}

EQPaths EQPaths::below(const QString &home)
{
    return { home + QStringLiteral("/Library/Messages/chat.db"),
        AppStoragePaths::contactsSideFileBelow(home) };
}

} // namespace zarvo
