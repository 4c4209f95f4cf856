#pragma once

#include "models/Platform.h"

#include <QString>
#include <optional>

namespace zarvo {

// The texts of a transport's test step: the prompt to paste into Claude and the status line and
// caption for waiting (none), verified (true) and not seen or refused (false).
namespace TransportTestStep {

[[nodiscard]] QString prompt(Platform transport);
[[nodiscard]] QString statusText(std::optional<bool> verified, Platform transport);
[[nodiscard]] QString caption(std::optional<bool> verified);
// Shown under "Copy prompt" when the Claude desktop app is not installed.
[[nodiscard]] QString noClaudeDesktopText();

// How long a test step waits for its call before it reads as not seen, from when it is first shown.
inline constexpr qint64 kWaitSeconds = 60;

} // namespace TransportTestStep
} // namespace zarvo
