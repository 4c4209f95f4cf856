#pragma once

#include "preferences/FeatureFlagResolution.h"

namespace zarvo {

// Whether the recap shows Deep Read: the local override of "chatterfold-deep-read" when there is
// one, else the fetched remote value, else off. The flag's built-in default is not consulted, so
// Deep Read stays hidden on a machine that has neither.
namespace ChatterfoldDeepReadGate {

[[nodiscard]] bool enabled(const FeatureFlagValues &overrides, const FeatureFlagValues &remote);

} // namespace ChatterfoldDeepReadGate
} // namespace zarvo
