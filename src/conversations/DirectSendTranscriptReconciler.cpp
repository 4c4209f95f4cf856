/*
 * Folds a reloaded transcript page into the messages on screen after a direct send. reconcile()
 * finds the bubble of the send, asks shouldApply() whether the page is worth taking, merges both
 * lists by time without repeats, and then lets OptimisticDirectMessageReconciler pair the bubbles
 * with the merged messages. No state is kept here: the claims in one result have to be handed to
 * the next call, or a message could stand for a second bubble.
 */
#include "conversations/DirectSendTranscriptReconciler.h"

#include "conversations/OptimisticDirectMessageReconciler.h"
#include "conversations/TranscriptStableID.h"
#include "models/Draft.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace zarvo::DirectSendTranscriptReconciler {

namespace {

std::optional<QDateTime> newestDate(const QList<ContextMessage> &messages)
{
    std::optional<QDateTime> newest;
    for (const ContextMessage &message : messages) {
        const std::optional<QDateTime> date = messageDate(message);
        if (date && (!newest || *date > *newest))
            newest = date;
    }
    return newest;
}

bool shouldApply(const QList<ContextMessage> &currentMessages, const QList<ContextMessage> &loadedMessages,
    const OptimisticDirectMessage &optimistic)
{
    // Holding the sent message is enough, even when the page is no newer than what is shown. The
    // dates below decide only for a page without it.
    if (OptimisticDirectMessageReconciler::transcriptContains(optimistic, loadedMessages))
        return true;
    const std::optional<QDateTime> loadedNewest = newestDate(loadedMessages);
    if (!loadedNewest)
        return false;
    const std::optional<QDateTime> currentNewest = newestDate(currentMessages);
    return !currentNewest || *loadedNewest > *currentNewest;
}

QStringList identities(const QList<ContextMessage> &messages)
{
    QStringList out;
    out.reserve(messages.size());
    for (const ContextMessage &message : messages)
        out.append(transcriptStableID(message));
    return out;
}

} // namespace

std::optional<QDateTime> messageDate(const ContextMessage &message)
{
    if (!message.sent_at)
        return std::nullopt;
    return Draft::parseISO(*message.sent_at);
}

// Sorts small pairs of time and position instead of whole messages, so each date is parsed once,
// then copies the messages out in that order.
QList<ContextMessage> mergeChronologicalMessages(const QList<ContextMessage> &messages)
{
    struct Keyed {
        qint64 when;
        qsizetype index;
    };
    QList<Keyed> order;
    order.reserve(messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const std::optional<QDateTime> date = messageDate(messages.at(i));
        order.append({ date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), i });
    }
    // Stability matters for repeats: reconcile() puts the shown messages before the loaded ones,
    // so of two copies with the same identity and date the shown one is kept.
    std::stable_sort(
        order.begin(), order.end(), [](const Keyed &a, const Keyed &b) { return a.when < b.when; });

    QList<ContextMessage> merged;
    merged.reserve(messages.size());
    QSet<QString> seen;
    seen.reserve(messages.size());
    for (const Keyed &entry : order) {
        const ContextMessage &message = messages.at(entry.index);
        const QString identity = transcriptStableID(message);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        merged.append(message);
    }
    return merged;
}

Result reconcile(const QList<ContextMessage> &currentMessages,
    const QList<OptimisticDirectMessage> &optimisticMessages, const QList<ContextMessage> &loadedMessages,
    const QString &optimisticID, const QSet<QString> &claimedMessageIDs)
{
    // Each early return hands back this copy of the inputs, so a caller can use the fields without
    // looking at `applied` first.
    const Result unchanged { false, currentMessages, optimisticMessages, false, false, claimedMessageIDs };
    if (loadedMessages.isEmpty() || optimisticMessages.isEmpty())
        return unchanged;
    const auto sent = std::find_if(optimisticMessages.cbegin(), optimisticMessages.cend(),
        [&](const OptimisticDirectMessage &m) { return m.id == optimisticID; });
    if (sent == optimisticMessages.cend() || !shouldApply(currentMessages, loadedMessages, *sent))
        return unchanged;

    Result result;
    result.applied = true;
    result.messages = mergeChronologicalMessages(currentMessages + loadedMessages);
    // The pairing needs the merged list, not just the page, so that a message that was already on
    // screen can also replace its bubble.
    OptimisticDirectMessageReconciler::Reconciliation paired = OptimisticDirectMessageReconciler::reconcile(
        optimisticMessages, result.messages, claimedMessageIDs);
    result.optimisticMessages = std::move(paired.remaining);
    result.claimedMessageIDs = std::move(paired.claimedMessageIDs);
    result.reconciled = std::none_of(result.optimisticMessages.cbegin(), result.optimisticMessages.cend(),
        [&](const OptimisticDirectMessage &m) { return m.id == optimisticID; });
    // The identities are compared as ordered lists, so a new message, a dropped repeat or a
    // different order counts as a change.
    result.changed = result.reconciled || identities(result.messages) != identities(currentMessages);
    return result;
}

} // namespace zarvo::DirectSendTranscriptReconciler
