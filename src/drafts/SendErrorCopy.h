#pragma once

#include "models/Platform.h"

#include <QString>
#include <optional>

namespace zarvo {

// Turns the raw error of a failed send (an AppleScript error line, an osascript text, a WhatsApp
// service message, or a refusal sentence of the send code) into one short sentence for the user.
namespace SendErrorCopy {

// Disconnection, sender not running, missing permission and network trouble each get their own
// sentence, chosen by keywords matched without regard to case; any other text comes back trimmed.
// Every input, none included, gives a sentence.
[[nodiscard]] QString user(const std::optional<QString> &error, Platform platform);

} // namespace SendErrorCopy
} // namespace zarvo
