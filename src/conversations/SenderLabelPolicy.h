#pragma once

#include "models/ContextMessage.h"

#include <optional>

namespace zarvo {

// Whether a transcript bubble shows its sender's name above it. Pure.
namespace SenderLabelPolicy {

// Only in a group, only on incoming messages with a sender handle, and only on the first of a
// run from one sender: the previous message (absent for the first) has another handle (exact
// comparison) or none, as the user's own messages read from the Messages database have none.
[[nodiscard]] bool shouldShowSender(
    bool isGroupConversation, const ContextMessage &message, const std::optional<ContextMessage> &previous);

} // namespace SenderLabelPolicy
} // namespace zarvo
