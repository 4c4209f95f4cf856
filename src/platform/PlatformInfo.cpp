/*
 * Chooses the name at compile time; any build but macOS reports "linux".
 */
#include "platform/PlatformInfo.h"

namespace zarvo::PlatformInfo {

QString osFamily()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

} // namespace zarvo::PlatformInfo
