/*
 * Maps each feature flag to its text key, its display name and its built-in default, and finds a
 * flag again from its key. The key switch serves both directions, because the reverse lookup
 * compares against its results.
 */
#include "preferences/LMRFeatureFlag.h"

namespace zarvo {

QString toString(LMRFeatureFlag flag)
{
    switch (flag) {
    case LMRFeatureFlag::chatterfoldDeepRead:
        return QStringLiteral("chatterfold-deep-read");
    case LMRFeatureFlag::babysitter:
        return QStringLiteral("babysitter");
    case LMRFeatureFlag::imessageAXTapbacks:
        return QStringLiteral("imessage-ax-tapbacks");
    case LMRFeatureFlag::aiUsage:
        return QStringLiteral("ai-usage");
    case LMRFeatureFlag::draftSafetyStates:
        return QStringLiteral("draft-safety-states");
    case LMRFeatureFlag::transcriptSnapFix:
        return QStringLiteral("transcript-snap-fix");
    }
    return {};
}

std::optional<LMRFeatureFlag> featureFlagFromString(const QString &raw)
{
    // Builds each flag's key and compares, so a new key needs no second table, but a flag left out
    // of kAllFeatureFlags is not found here. Case matters: "Babysitter" gives none, "babysitter"
    // gives the flag.
    for (LMRFeatureFlag flag : kAllFeatureFlags) {
        if (toString(flag) == raw)
            return flag;
    }
    return std::nullopt;
}

bool builtInDefault(LMRFeatureFlag flag)
{
    return flag == LMRFeatureFlag::draftSafetyStates || flag == LMRFeatureFlag::transcriptSnapFix;
}

QString displayName(LMRFeatureFlag flag)
{
    switch (flag) {
    case LMRFeatureFlag::chatterfoldDeepRead:
        return QStringLiteral("Chatterfold Deep Read");
    case LMRFeatureFlag::babysitter:
        return QStringLiteral("Babysitter");
    case LMRFeatureFlag::imessageAXTapbacks:
        return QStringLiteral("iMessage tapback sending");
    case LMRFeatureFlag::aiUsage:
        return QStringLiteral("AI Usage & Costs");
    case LMRFeatureFlag::draftSafetyStates:
        return QStringLiteral("Draft safety states");
    case LMRFeatureFlag::transcriptSnapFix:
        return QStringLiteral("Transcript snap fix");
    }
    return {};
}

} // namespace zarvo
