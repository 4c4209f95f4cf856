/*
 * Refuses each query at once, so the caller has no answer to wait for.
 */
#include "imessage/IDSLookup.h"

namespace zarvo {

bool UnavailableIDSLookup::start(const QStringList &, Completion)
{
    return false;
}

std::shared_ptr<IDSLookup> IDSLookup::platformDefault()
{
    static const std::shared_ptr<IDSLookup> lookup = std::make_shared<UnavailableIDSLookup>();
    return lookup;
}

} // namespace zarvo
