/*
 * Decides which bubbles of direct sends the transcript has caught up with. One predicate judges
 * whether a message fits a bubble, and both the yes-or-no check and the pairing pass use it, so
 * they agree on text and time. The pairing sorts indexes and a working list of candidates, leaving
 * its inputs as they are, and hands back the bubbles left over with the enlarged set of claims. A
 * caller has to pass that set into its next pass, or a message already used could stand for a
 * second bubble.
 */
#include "conversations/OptimisticDirectMessageReconciler.h"

#include "conversations/DirectSendTranscriptReconciler.h"
#include "conversations/TranscriptStableID.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace zarvo::OptimisticDirectMessageReconciler {

namespace {

// The message could be the one the bubble stands for; `body` is the bubble's trimmed body.
bool matches(const ContextMessage &candidate, const QString &body, const QDateTime &threshold)
{
    // Only the candidate is trimmed here, so the caller must pass a body it has trimmed itself.
    // The comparison is case-sensitive.
    if (!candidate.from_me || !candidate.body || candidate.body->trimmed() != body)
        return false;
    const std::optional<QDateTime> date = DirectSendTranscriptReconciler::messageDate(candidate);
    // The threshold itself still counts: with 120 seconds of leeway, a bubble created at 10:02:00
    // accepts a message of 10:00:00 but not one of 09:59:59.
    return !date || *date >= threshold;
}

} // namespace

bool transcriptContains(const OptimisticDirectMessage &message, const QList<ContextMessage> &transcript)
{
    const QString body = message.body.trimmed();
    if (body.isEmpty())
        return false;
    const QDateTime threshold = message.createdAt.addSecs(-kMatchLeewaySeconds);
    return std::any_of(transcript.cbegin(), transcript.cend(),
        [&](const ContextMessage &candidate) { return matches(candidate, body, threshold); });
}

Reconciliation reconcile(const QList<OptimisticDirectMessage> &optimisticMessages,
    const QList<ContextMessage> &transcript, const QSet<QString> &claimedMessageIDs)
{
    Reconciliation result;
    result.claimedMessageIDs = claimedMessageIDs;

    // The messages a bubble of one text accepts are those from its threshold on, plus the
    // undated ones: the later the bubble, the fewer. Taking the bubbles oldest first, each
    // with the earliest message it accepts, pairs off as many bubbles as can be paired.
    std::vector<qsizetype> bubbles(size_t(optimisticMessages.size()));
    std::iota(bubbles.begin(), bubbles.end(), qsizetype(0));
    // Indexes are sorted rather than the bubbles, so the given order is still there for the
    // result. Bubbles created at the same instant keep their list order.
    std::stable_sort(bubbles.begin(), bubbles.end(), [&](qsizetype a, qsizetype b) {
        return optimisticMessages.at(a).createdAt < optimisticMessages.at(b).createdAt;
    });

    struct Candidate {
        qint64 when; // undated: after every date
        qsizetype index;
        QString identity;
        bool free;
    };
    std::vector<Candidate> candidates;
    for (qsizetype m = 0; m < transcript.size(); ++m) {
        const ContextMessage &message = transcript.at(m);
        if (!message.from_me)
            continue;
        const std::optional<QDateTime> date = DirectSendTranscriptReconciler::messageDate(message);
        QString identity = transcriptStableID(message);
        const bool free = !claimedMessageIDs.contains(identity);
        candidates.push_back({ date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max(), m,
            std::move(identity), free });
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.when < b.when; });

    std::vector<bool> arrived(size_t(optimisticMessages.size()), false);
    for (const qsizetype i : bubbles) {
        const OptimisticDirectMessage &bubble = optimisticMessages.at(i);
        const QString body = bubble.body.trimmed();
        if (body.isEmpty())
            continue;
        const QDateTime threshold = bubble.createdAt.addSecs(-kMatchLeewaySeconds);
        // The first fit is the earliest because the candidates are sorted. With bubbles of one
        // text at 10:00 and 10:05 and messages at 09:59 and 10:04, the older bubble takes 09:59;
        // had it taken 10:04, the newer one, which accepts nothing before 10:03, would be left
        // unpaired.
        for (Candidate &candidate : candidates) {
            if (candidate.free && matches(transcript.at(candidate.index), body, threshold)) {
                candidate.free = false;
                result.claimedMessageIDs.insert(candidate.identity);
                arrived[size_t(i)] = true;
                break;
            }
        }
    }

    // Blank bubbles were skipped above without being marked as arrived, so they stay in the
    // result.
    for (qsizetype i = 0; i < optimisticMessages.size(); ++i) {
        if (!arrived[size_t(i)])
            result.remaining.append(optimisticMessages.at(i));
    }
    return result;
}

QList<OptimisticDirectMessage> unreconciled(
    const QList<OptimisticDirectMessage> &optimisticMessages, const QList<ContextMessage> &transcript)
{
    return reconcile(optimisticMessages, transcript).remaining;
}

} // namespace zarvo::OptimisticDirectMessageReconciler
