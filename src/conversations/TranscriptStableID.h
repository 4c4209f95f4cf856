#pragma once

#include "models/ContextMessage.h"

#include <QString>

namespace zarvo {

// The identity of one transcript row: its guid, "me" or "them", the sender's handle and name,
// the time text, the body and the ids of its reactions (joined with "|"), the seven parts
// joined with U+001F, absent texts as empty ones. Two messages with equal identities are one
// message; a message whose reactions change gets a new identity. `message_id`, the single
// `reaction`, delivery and read dates and attachments play no part.
[[nodiscard]] QString transcriptStableID(const ContextMessage &message);

} // namespace zarvo
