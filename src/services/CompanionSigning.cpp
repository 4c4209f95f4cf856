/*
 * Converts the build's bundle identifier from UTF-8 text of known length to a QString.
 */
#include "services/CompanionSigning.h"

#include "platform/BuildInfo.h"

namespace zarvo::CompanionSigning {

QString expectedIdentifier()
{
    constexpr std::string_view id = BuildInfo::bundleId();
    return QString::fromUtf8(id.data(), qsizetype(id.size()));
}

} // namespace zarvo::CompanionSigning
