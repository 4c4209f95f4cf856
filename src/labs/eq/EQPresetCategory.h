#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The six groups of report questions. The raw value is also the tab title.
enum class EQPresetCategory {
    Connection, // "Connection"
    ConflictRepair, // "Conflict & Repair"
    Support, // "Support"
    Boundaries, // "Boundaries"
    Celebration, // "Celebration & Play"
    Growth, // "Growth"
};

inline constexpr std::array<EQPresetCategory, 6> kAllEQPresetCategories { EQPresetCategory::Connection,
    EQPresetCategory::ConflictRepair, EQPresetCategory::Support, EQPresetCategory::Boundaries,
    EQPresetCategory::Celebration, EQPresetCategory::Growth };

[[nodiscard]] QString toString(EQPresetCategory category);
// The raw value exactly (case-sensitive, whole text); anything else is none.
[[nodiscard]] std::optional<EQPresetCategory> eqPresetCategoryFromString(const QString &raw);
// The tab's symbol name.
[[nodiscard]] QString symbolName(EQPresetCategory category);

} // namespace zarvo
