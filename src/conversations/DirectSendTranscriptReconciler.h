#pragma once

#include "models/ContextMessage.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace zarvo {

// How freshly loaded transcript pages join the messages already shown.
namespace DirectSendTranscriptReconciler {

// The instant of a message's `sent_at`; none when it is missing or does not parse.
[[nodiscard]] std::optional<QDateTime> messageDate(const ContextMessage &message);

// The messages sorted stably by time, oldest first (undated messages count as the distant
// past and so come first, in their given order), keeping only the first of the messages with
// equal transcript identities.
[[nodiscard]] QList<ContextMessage> mergeChronologicalMessages(const QList<ContextMessage> &messages);

} // namespace DirectSendTranscriptReconciler
} // namespace zarvo
