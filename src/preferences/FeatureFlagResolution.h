#pragma once

#include "preferences/LMRFeatureFlag.h"

#include <QMap>
#include <QString>

namespace zarvo {

// Which source decided a flag's value.
enum class FeatureFlagSource { override, remote, builtInDefault };

// "override", "remote" or "default", as Settings shows them.
QString toString(FeatureFlagSource source);

// Maps from flag key to value, keyed by the flag's raw value; keys of flags this build lacks are
// carried along and never consulted.
using FeatureFlagValues = QMap<QString, bool>;

// One answer per flag: the local override if there is one, else the remote value, else the
// built-in default. Pure.
namespace FeatureFlagResolution {

[[nodiscard]] bool resolved(
    LMRFeatureFlag flag, const FeatureFlagValues &overrides, const FeatureFlagValues &remote);
[[nodiscard]] FeatureFlagSource source(
    LMRFeatureFlag flag, const FeatureFlagValues &overrides, const FeatureFlagValues &remote);

} // namespace FeatureFlagResolution
} // namespace zarvo
