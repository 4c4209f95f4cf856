#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The transport a draft or verification belongs to.
enum class AnalyticsTransportName {
    imessage, // "imessage"
    whatsapp, // "whatsapp"
};

inline constexpr std::array<AnalyticsTransportName, 2> kAllAnalyticsTransportNames {
    AnalyticsTransportName::imessage,
    AnalyticsTransportName::whatsapp,
};

[[nodiscard]] QString toString(AnalyticsTransportName value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsTransportName> analyticsTransportNameFromString(const QString &raw);

} // namespace zarvo
