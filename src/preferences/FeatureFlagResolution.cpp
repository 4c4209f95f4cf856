/*
 * Answers two questions about a flag, whether it is on and which layer decided that, by looking
 * its key up in the overrides and then in the remote values before falling back to the built-in
 * default.
 */
#include "preferences/FeatureFlagResolution.h"

namespace zarvo {

QString toString(FeatureFlagSource source)
{
    switch (source) {
    case FeatureFlagSource::override:
        return QStringLiteral("override");
    case FeatureFlagSource::remote:
        return QStringLiteral("remote");
    case FeatureFlagSource::builtInDefault:
        return QStringLiteral("default");
    }
    return {};
}

namespace FeatureFlagResolution {

bool resolved(LMRFeatureFlag flag, const FeatureFlagValues &overrides, const FeatureFlagValues &remote)
{
    const QString key = toString(flag);
    // The key's presence decides, not its value: an override of false beats a remote true.
    if (const auto it = overrides.constFind(key); it != overrides.cend())
        return *it;
    if (const auto it = remote.constFind(key); it != remote.cend())
        return *it;
    return builtInDefault(flag);
}

// Must test the layers in the same order as resolved().
FeatureFlagSource source(
    LMRFeatureFlag flag, const FeatureFlagValues &overrides, const FeatureFlagValues &remote)
{
    const QString key = toString(flag);
    if (overrides.contains(key))
        return FeatureFlagSource::override;
    if (remote.contains(key))
        return FeatureFlagSource::remote;
    return FeatureFlagSource::builtInDefault;
}

} // namespace FeatureFlagResolution
} // namespace zarvo
