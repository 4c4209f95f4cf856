#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The coarse kind of a failure reported to analytics. Only the raw values are stored or sent.
enum class AnalyticsErrorCategory {
    missingBinary, // "missing_binary"
    fullDiskAccess, // "full_disk_access"
    missingAPIKey, // "missing_api_key"
    timeout, // "timeout"
    network, // "network"
    localIO, // "local_io"
    invalidResponse, // "invalid_response"
    unknown, // "unknown"
};

inline constexpr std::array<AnalyticsErrorCategory, 8> kAllAnalyticsErrorCategories {
    AnalyticsErrorCategory::missingBinary,
    AnalyticsErrorCategory::fullDiskAccess,
    AnalyticsErrorCategory::missingAPIKey,
    AnalyticsErrorCategory::timeout,
    AnalyticsErrorCategory::network,
    AnalyticsErrorCategory::localIO,
    AnalyticsErrorCategory::invalidResponse,
    AnalyticsErrorCategory::unknown,
};

[[nodiscard]] QString toString(AnalyticsErrorCategory value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsErrorCategory> analyticsErrorCategoryFromString(const QString &raw);

} // namespace zarvo
