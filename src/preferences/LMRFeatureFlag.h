#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The features that can be switched on or off without a new build. Each has a built-in
// default, may get a remote value from the product-analytics flag service and may carry a local
// override set in the developer section of Settings.
enum class LMRFeatureFlag {
    chatterfoldDeepRead,
    babysitter,
    imessageAXTapbacks,
    aiUsage,
    draftSafetyStates,
    transcriptSnapFix,
};

inline constexpr std::array<LMRFeatureFlag, 6> kAllFeatureFlags { LMRFeatureFlag::chatterfoldDeepRead,
    LMRFeatureFlag::babysitter, LMRFeatureFlag::imessageAXTapbacks, LMRFeatureFlag::aiUsage,
    LMRFeatureFlag::draftSafetyStates, LMRFeatureFlag::transcriptSnapFix };

// The key of the flag in every map and file, e.g. "draft-safety-states".
QString toString(LMRFeatureFlag flag);
// Exactly one of the keys; anything else is none.
std::optional<LMRFeatureFlag> featureFlagFromString(const QString &raw);
// On only for "draft-safety-states" and "transcript-snap-fix".
bool builtInDefault(LMRFeatureFlag flag);
// The name Settings shows, e.g. "Draft safety states".
QString displayName(LMRFeatureFlag flag);

} // namespace zarvo
