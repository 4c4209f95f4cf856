#pragma once

#include "preferences/EQContextDepth.h"

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The texts and sample sizes of the three context depths.
namespace EQContextDepthText {

inline constexpr std::array<EQContextDepth, 3> kAll { EQContextDepth::Recent, EQContextDepth::PastYear,
    EQContextDepth::ThreadArc };

// "Recent", "Past year", "Thread arc": the raw value and label.
[[nodiscard]] QString label(EQContextDepth depth);
// The raw value exactly; anything else is none.
[[nodiscard]] std::optional<EQContextDepth> fromString(const QString &raw);
// The note under the depth control, also sent to the model.
[[nodiscard]] QString note(EQContextDepth depth);
// The most messages one report carries: 80, 220, 260.
[[nodiscard]] int maximumSample(EQContextDepth depth);

} // namespace EQContextDepthText
} // namespace zarvo
