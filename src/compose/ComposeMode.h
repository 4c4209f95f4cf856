#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// What the compose sheet stages: a draft for review, or a scheduled draft approved at once.
enum class ComposeMode { Draft, Scheduled };

// "draft" or "scheduled".
[[nodiscard]] QString toString(ComposeMode mode);
// Exactly one of the raw texts; anything else is none.
[[nodiscard]] std::optional<ComposeMode> composeModeFromString(const QString &raw);
// The mode control's label and symbol: "Draft" with "pencil", "Scheduled" with "clock".
[[nodiscard]] QString label(ComposeMode mode);
[[nodiscard]] QString symbol(ComposeMode mode);

} // namespace zarvo
