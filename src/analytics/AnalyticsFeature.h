#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// A product area whose screen was viewed or that gave a first useful result. Only the raw values are stored or sent.
enum class AnalyticsFeature {
    messages, // "messages"
    automations, // "automations"
    settings, // "settings"
    textingStyle, // "texting_style"
    dontGhost, // "dont_ghost"
    eq, // "eq"
    textingAnalytics, // "texting_analytics"
    chatterfold, // "chatterfold"
    birthdayTexts, // "birthday_texts"
};

inline constexpr std::array<AnalyticsFeature, 9> kAllAnalyticsFeatures {
    AnalyticsFeature::messages,
    AnalyticsFeature::automations,
    AnalyticsFeature::settings,
    AnalyticsFeature::textingStyle,
    AnalyticsFeature::dontGhost,
    AnalyticsFeature::eq,
    AnalyticsFeature::textingAnalytics,
    AnalyticsFeature::chatterfold,
    AnalyticsFeature::birthdayTexts,
};

[[nodiscard]] QString toString(AnalyticsFeature value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsFeature> analyticsFeatureFromString(const QString &raw);

} // namespace zarvo
