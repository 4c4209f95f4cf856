#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The named cadences the screens offer, in days; the order matters for nearest().
enum class KeepTabsFrequency { fewDays = 3, weekly = 7, biweekly = 14, monthly = 30, quarterly = 90, semiannual = 180, yearly = 365 };

inline constexpr std::array<KeepTabsFrequency, 7> kAllKeepTabsFrequencies { KeepTabsFrequency::fewDays,
    KeepTabsFrequency::weekly, KeepTabsFrequency::biweekly, KeepTabsFrequency::monthly, KeepTabsFrequency::quarterly,
    KeepTabsFrequency::semiannual, KeepTabsFrequency::yearly };

namespace KeepTabsFrequencies {

// Only the seven named values make a cadence.
[[nodiscard]] std::optional<KeepTabsFrequency> fromDays(int days);
// The named cadence closest to the days; a tie goes to the shorter one.
[[nodiscard]] KeepTabsFrequency nearest(int days);
// Its label on the screens: "Every few days", "Weekly", ...
[[nodiscard]] QString label(KeepTabsFrequency frequency);
// Its label on the compact cadence chip: "3d", "1w", "2w", "1mo", "3mo", "6mo", "1y".
[[nodiscard]] QString shortLabel(KeepTabsFrequency frequency);

} // namespace KeepTabsFrequencies
} // namespace zarvo
