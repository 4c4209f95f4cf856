#pragma once

#include "conversations/MessageConversation.h"
#include "conversations/RecentComposeThread.h"
#include "models/Platform.h"
#include "priorities/ThreadPrioritiesFile.h"
#include "priorities/ThreadPriorityEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// The flagged conversations, pinned and ordered, and the others in their given order.
struct ThreadPriorityPartition {
    QList<MessageConversation> priority;
    QList<MessageConversation> rest;
};

// Pure decisions about priority flags: the key of a thread, the accepted entries of a file, and
// the pinned order of the conversation list.
namespace ThreadPriorityPolicy {

using Lookup = std::function<std::optional<ThreadPriorityEntry>(const MessageConversation &)>;

// The key a thread is flagged under: an iMessage thread's chat row id in decimal, a WhatsApp
// thread's handle exactly as listed. None for an iMessage thread without a row id or a
// WhatsApp thread with an empty handle; such a thread can be neither flagged nor looked up.
[[nodiscard]] std::optional<QString> threadKey(
    Platform platform, std::optional<qint64> threadID, const QString &handle);
[[nodiscard]] std::optional<QString> threadKey(const RecentComposeThread &thread);

// The accepted entries of a file's bytes; every failure gives an empty map.
[[nodiscard]] ThreadPriorityMap parse(const std::optional<QByteArray> &data);

// Splits the conversations into the flagged and the rest. The flagged are ordered by level
// (strongest first), then by the newer last-message date (a missing date counting as the
// distant past), then by title (localised, ignoring case), else in input order.
[[nodiscard]] ThreadPriorityPartition partition(
    const QList<MessageConversation> &conversations, const Lookup &priorityFor);

} // namespace ThreadPriorityPolicy
} // namespace zarvo
