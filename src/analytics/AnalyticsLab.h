#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// A lab tool named in scan and preview events. Only the raw values are stored or sent.
enum class AnalyticsLab {
    textingStyle, // "texting_style"
    dontGhost, // "dont_ghost"
    eq, // "eq"
    textingAnalytics, // "texting_analytics"
    chatterfold, // "chatterfold"
    chatterfoldDeepRead, // "chatterfold_deep_read"
    birthdayTexts, // "birthday_texts"
};

inline constexpr std::array<AnalyticsLab, 7> kAllAnalyticsLabs {
    AnalyticsLab::textingStyle,
    AnalyticsLab::dontGhost,
    AnalyticsLab::eq,
    AnalyticsLab::textingAnalytics,
    AnalyticsLab::chatterfold,
    AnalyticsLab::chatterfoldDeepRead,
    AnalyticsLab::birthdayTexts,
};

[[nodiscard]] QString toString(AnalyticsLab value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsLab> analyticsLabFromString(const QString &raw);

} // namespace zarvo
