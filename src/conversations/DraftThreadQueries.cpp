/*
 * Answers questions about the drafts of a conversation, working from the list each time and
 * storing nothing. The orderings of drafts rest on draftSortKey(), which turns a draft's date into
 * one number; sorts then run on pairs of number and position, and the records are taken from the
 * source list by position. Context messages are gathered across drafts and ordered by their own
 * dates, and the queue filter looks at a whole list of drafts rather than at one thread.
 */
#include "conversations/DraftThread.h"

#include "conversations/DirectSendTranscriptReconciler.h"
#include "conversations/WhatsAppHandle.h"
#include "core/IsoDate.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace zarvo {

namespace {

// The sort key of a draft without a readable date. draftSortDate() has to treat it apart, as it is
// a marker and not a real time.
constexpr qint64 kDistantPast = std::numeric_limits<qint64>::min();

// The drafts that `keep` accepts, sorted stably by their sort dates, oldest first.
template <typename Keep> DraftList sortedOldestFirst(const DraftList &drafts, Keep keep)
{
    QList<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(drafts.size());
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        if (keep(drafts.at(i)))
            keyed.append({ DraftThread::draftSortKey(drafts.at(i)), i });
    }
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    DraftList out;
    out.reserve(keyed.size());
    for (const auto &entry : keyed)
        out.append(drafts.record(entry.second));
    return out;
}

// The parts are joined with a control character that ordinary text does not contain, so "ab" and
// "c" do not give the same identity as "a" and "bc". An absent field counts the same as an empty
// one.
QString contextIdentity(const ContextMessage &message)
{
    const QStringList parts = {
        message.from_me ? QStringLiteral("me") : QStringLiteral("them"),
        message.sender_handle.value_or(QString()),
        message.sender_name.value_or(QString()),
        message.sent_at.value_or(QString()),
        message.body.value_or(QString()),
    };
    return parts.join(QChar(0x1F));
}

bool isWaiting(const Draft &draft, DraftThread::QueueScope scope)
{
    // A sent draft is no longer waiting, even if it still carries a scheduled time.
    if (draft.sent_at)
        return false;
    return scope == DraftThread::QueueScope::IncludingScheduled || !draft.scheduled_send_at;
}

} // namespace

qint64 DraftThread::draftSortKey(const Draft &draft)
{
    // The milliseconds Draft::parseISO() gives, without making a date-time of them.
    if (draft.sent_at) {
        // A `sent_at` that does not parse falls through to `staged_at`, so the draft still sorts
        // by a real date when it has one.
        if (const std::optional<qint64> sent = IsoDate::parseMSecsSinceEpoch(*draft.sent_at))
            return *sent;
    }
    return IsoDate::parseMSecsSinceEpoch(draft.staged_at).value_or(kDistantPast);
}

QDateTime DraftThread::draftSortDate(const Draft &draft)
{
    const qint64 key = draftSortKey(draft);
    // The marker becomes the first day of year 1, a valid date that callers can compare and that
    // lies before any real message.
    if (key == kDistantPast)
        return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(key, Qt::UTC);
}

const Draft &DraftThread::newestDraft() const
{
    Q_ASSERT(!drafts.isEmpty());
    qsizetype best = 0;
    qint64 bestKey = draftSortKey(drafts.at(0));
    for (qsizetype i = 1; i < drafts.size(); ++i) {
        const qint64 key = draftSortKey(drafts.at(i));
        // Strictly greater, so of drafts with equal keys the earlier position stays the best.
        if (key > bestKey) {
            best = i;
            bestKey = key;
        }
    }
    return drafts.at(best);
}

DraftList DraftThread::pendingDrafts() const
{
    return sortedOldestFirst(drafts, [](const Draft &draft) { return !draft.sent_at; });
}

DraftList DraftThread::sentDrafts() const
{
    return sortedOldestFirst(drafts, [](const Draft &draft) { return draft.sent_at.has_value(); });
}

int DraftThread::sentCount() const
{
    return int(
        std::count_if(drafts.cbegin(), drafts.cend(), [](const Draft &d) { return d.sent_at.has_value(); }));
}

int DraftThread::draftCount() const
{
    return int(std::count_if(
        drafts.cbegin(), drafts.cend(), [](const Draft &d) { return !d.sent_at && !d.scheduled_send_at; }));
}

int DraftThread::scheduledCount() const
{
    return int(std::count_if(
        drafts.cbegin(), drafts.cend(), [](const Draft &d) { return !d.sent_at && d.scheduled_send_at; }));
}

bool DraftThread::isGroupConversation() const
{
    // The platform is tested first, so newestDraft(), which needs at least one draft, runs only
    // for WhatsApp threads.
    return platform == Platform::WhatsApp && WhatsAppHandle::isGroupId(newestDraft().to_handle);
}

QList<ContextMessage> DraftThread::contextMessages() const
{
    QList<ContextMessage> kept;
    QSet<QString> seen;
    for (const Draft &draft : drafts) {
        if (!draft.context_messages)
            continue;
        for (const ContextMessage &message : *draft.context_messages) {
            // Repeats are dropped before sorting, so the copy that is kept comes from the earliest
            // draft holding it, whatever the dates say.
            const QString identity = contextIdentity(message);
            if (seen.contains(identity))
                continue;
            seen.insert(identity);
            kept.append(message);
        }
    }

    QList<std::pair<std::optional<qint64>, qsizetype>> order;
    order.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const std::optional<QDateTime> date = DirectSendTranscriptReconciler::messageDate(kept.at(i));
        order.append({ date ? std::optional(date->toMSecsSinceEpoch()) : std::nullopt, i });
    }
    // Dated before undated; dated by time; undated keep their order.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        if (a.first && b.first)
            return *a.first < *b.first;
        // Reached when at least one side has no date. Two undated messages are not less than each
        // other either way, as a strict ordering requires.
        return a.first.has_value() && !b.first.has_value();
    });
    QList<ContextMessage> out;
    out.reserve(kept.size());
    for (const auto &entry : order)
        out.append(kept.at(entry.second));
    return out;
}

DraftList DraftThread::queueDrafts(const DraftList &drafts, const QDateTime &now, QueueScope scope)
{
    // The keys need a pass of their own, because a sent draft may stand in the list before the
    // waiting draft that lets it in.
    QSet<QString> waitingKeys;
    for (const Draft &draft : drafts) {
        if (isWaiting(draft, scope))
            waitingKeys.insert(threadKey(draft));
    }
    if (waitingKeys.isEmpty())
        return {};

    // The window is in seconds and the dates are in milliseconds: 604800 * 1000 is 604800000. A
    // draft sent exactly at the cutoff is left out.
    const qint64 cutoff = now.toMSecsSinceEpoch() - kQueueSentWindowSeconds * 1000;
    DraftList out;
    for (auto it = drafts.begin(); it != drafts.end(); ++it) {
        const Draft &draft = *it;
        if (isWaiting(draft, scope)) {
            out.append(it.record());
            continue;
        }
        // A draft without `sent_at` gets here only when it is scheduled and the scope excludes
        // scheduled ones.
        if (!draft.sent_at || !waitingKeys.contains(threadKey(draft)))
            continue;
        const std::optional<QDateTime> sent = Draft::parseISO(*draft.sent_at);
        // A sent date that does not parse leaves the draft out; unlike the sort key, this does not
        // fall back to `staged_at`.
        if (sent && sent->toMSecsSinceEpoch() > cutoff)
            out.append(it.record());
    }
    return out;
}

} // namespace zarvo
