#pragma once

#include "preferences/LabModelPreferences.h"

#include <QString>
#include <optional>

namespace zarvo {

// The texts of the Don't Ghost screen that follow from the controller's state, the saved key and
// the AI boost switch. Pure.
namespace DontGhostScreenPolicy {

inline constexpr int kPageSize = 25;

[[nodiscard]] QString statusSubtitle(bool hasKey, bool boostEnabled);
// "Claude <model>. Est. … per scan."; none with the switch off or without a key.
[[nodiscard]] std::optional<QString> costLine(const std::optional<LabModelSelection> &selection, bool boostEnabled);
[[nodiscard]] QString emptyTitle(bool busy, bool loadingCache, bool hasRun);
[[nodiscard]] QString emptyMessage(bool busy, bool loadingCache, bool hasRun);

} // namespace DontGhostScreenPolicy
} // namespace zarvo
