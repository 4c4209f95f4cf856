#pragma once

#include "drafts/DraftAssistant.h"

#include <QString>

namespace zarvo {

// How a prompt hand-off ended. Callers show message() in one line and treat UnrecognizedApp as
// a warning.
enum class HandoffOutcome {
    CopiedToClipboard, // no URL could be made, nothing handles it, or the desktop refused it
    UnrecognizedApp, // another app than the genuine assistant handles the URL; nothing opened
    Opened, // the assistant app was asked to open the URL
};

// "Prompt copied to clipboard", "Unrecognized <name> app — prompt copied to clipboard, not
// opened" or "Opening <name>", with the assistant's display name.
[[nodiscard]] QString message(HandoffOutcome outcome, DraftAssistant assistant);

} // namespace zarvo
