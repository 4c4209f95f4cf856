/*
 * Looks one key up in two maps, overrides first. A key that is present decides even when its value
 * is false, so a false override beats a true remote value.
 */
#include "labs/recap/ChatterfoldDeepReadGate.h"

namespace zarvo::ChatterfoldDeepReadGate {

bool enabled(const FeatureFlagValues &overrides, const FeatureFlagValues &remote)
{
    const QString key = toString(LMRFeatureFlag::chatterfoldDeepRead);
    if (const auto it = overrides.constFind(key); it != overrides.constEnd())
        return it.value();
    if (const auto it = remote.constFind(key); it != remote.constEnd())
        return it.value();
    return false;
}

} // namespace zarvo::ChatterfoldDeepReadGate
