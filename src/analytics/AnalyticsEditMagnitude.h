#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// How much the user changed a staged draft before sending it.
enum class AnalyticsEditMagnitude {
    none, // "none"
    light, // "light"
    heavy, // "heavy"
};

inline constexpr std::array<AnalyticsEditMagnitude, 3> kAllAnalyticsEditMagnitudes {
    AnalyticsEditMagnitude::none,
    AnalyticsEditMagnitude::light,
    AnalyticsEditMagnitude::heavy,
};

[[nodiscard]] QString toString(AnalyticsEditMagnitude value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsEditMagnitude> analyticsEditMagnitudeFromString(const QString &raw);

} // namespace zarvo
