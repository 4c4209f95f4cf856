#pragma once

#include "conversations/OptimisticDirectMessage.h"
#include "models/ContextMessage.h"

#include <QList>
#include <QSet>
#include <QString>

namespace zarvo {

// Whether the bubbles of direct sends have arrived in the transcript. Pure functions.
namespace OptimisticDirectMessageReconciler {

// How long before a send started a message of the same text may have been sent and still
// count as that send.
inline constexpr qint64 kMatchLeewaySeconds = 120;

// The transcript holds a message of the user whose body, trimmed of white space and line
// breaks, equals the bubble's trimmed body exactly, sent no more than two minutes before the
// bubble was created or carrying no readable date. A blank bubble matches nothing.
[[nodiscard]] bool transcriptContains(
    const OptimisticDirectMessage &message, const QList<ContextMessage> &transcript);

struct Reconciliation {
    // The bubbles still to show, in their given order.
    QList<OptimisticDirectMessage> remaining;
    // The transcript identities of the messages that stand for a bubble: the ones passed in
    // and those that took the place of a bubble now.
    QSet<QString> claimedMessageIDs;
};

// Pairs bubbles with the transcript messages that stand for them (see transcriptContains).
// Each message stands for one bubble at most, and a message named in `claimedMessageIDs` (by
// its transcript identity) already stood for a bubble on an earlier pass and stands for none
// now; so two quick sends of the same text stay until the transcript holds both messages.
// Oldest bubbles pair first, each with the earliest fitting message (undated ones last).
[[nodiscard]] Reconciliation reconcile(const QList<OptimisticDirectMessage> &optimisticMessages,
    const QList<ContextMessage> &transcript, const QSet<QString> &claimedMessageIDs = {});

// The bubbles still to show after one pairing pass with no earlier claims.
[[nodiscard]] QList<OptimisticDirectMessage> unreconciled(
    const QList<OptimisticDirectMessage> &optimisticMessages, const QList<ContextMessage> &transcript);

} // namespace OptimisticDirectMessageReconciler
} // namespace zarvo
