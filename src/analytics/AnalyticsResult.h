#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Whether an operation reported to analytics succeeded.
enum class AnalyticsResult {
    success, // "success"
    failure, // "failure"
};

inline constexpr std::array<AnalyticsResult, 2> kAllAnalyticsResults {
    AnalyticsResult::success,
    AnalyticsResult::failure,
};

[[nodiscard]] QString toString(AnalyticsResult value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsResult> analyticsResultFromString(const QString &raw);

} // namespace zarvo
