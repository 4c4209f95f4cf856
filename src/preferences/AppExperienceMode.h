#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The edition the application runs as: the reduced one that shows only the recap tool, or
// the full console.
enum class AppExperienceMode {
    ChatterfoldOnly, // "chatterfold_only"
    Full, // "full"
};

inline constexpr std::array<AppExperienceMode, 2> kAllAppExperienceModes { AppExperienceMode::ChatterfoldOnly,
    AppExperienceMode::Full };

QString toString(AppExperienceMode mode);

// Exactly "chatterfold_only" or "full"; anything else is none.
std::optional<AppExperienceMode> appExperienceModeFromString(const QString &raw);

} // namespace zarvo
