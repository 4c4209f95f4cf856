#pragma once

#include "conversations/OptimisticDirectMessage.h"
#include "models/ContextMessage.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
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

// The outcome of taking one reloaded page after a direct send.
struct Result {
    // The page was taken; when false the other fields repeat the inputs.
    bool applied = false;
    // The transcript to show.
    QList<ContextMessage> messages;
    // The bubbles still to show.
    QList<OptimisticDirectMessage> optimisticMessages;
    // The bubble of the send is gone: the transcript holds its message. Stop reloading.
    bool reconciled = false;
    // `reconciled`, or the transcript differs from the one shown: keep it at the bottom.
    bool changed = false;
    // The transcript identities of messages that stood for a bubble, to pass to the next
    // reconciliation of the same transcript (see OptimisticDirectMessageReconciler).
    QSet<QString> claimedMessageIDs;

    bool operator==(const Result &) const = default;
};

// Joins a freshly loaded newest page with the transcript shown, after the send whose bubble
// has `optimisticID`. The page is taken when it holds that send's message, or when it is newer
// than what is shown (a shown transcript without dates is older than any dated page; a page
// without dates is never newer). Nothing is taken when the page or the bubble list is empty or
// no bubble has that id. Every bubble whose message the joined transcript holds is dropped;
// each message stands for one bubble at most, over this and the earlier passes whose claims
// are handed back in `claimedMessageIDs`.
[[nodiscard]] Result reconcile(const QList<ContextMessage> &currentMessages,
    const QList<OptimisticDirectMessage> &optimisticMessages, const QList<ContextMessage> &loadedMessages,
    const QString &optimisticID, const QSet<QString> &claimedMessageIDs = {});

} // namespace DirectSendTranscriptReconciler
} // namespace zarvo
