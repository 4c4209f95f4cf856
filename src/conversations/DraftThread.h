#pragma once

#include "models/ContextMessage.h"
#include "models/Draft.h"
#include "models/DraftList.h"
#include "models/Platform.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace zarvo {

// The staged drafts of one conversation. Holds at least one draft, and all its drafts share
// one thread key. Its drafts are the records of the list it was grouped from, not copies.
struct DraftThread {
    // The thread key shared by all its drafts.
    QString id;
    // The platform of the thread's last draft (iMessage when that draft has none).
    Platform platform = Platform::IMessage;
    // The recipient's display name, from the thread's last draft.
    QString displayName;
    // The recipient's handle; empty for group drafts and drafts that carry a recipient name.
    QString subtitle;
    // Oldest first.
    DraftList drafts;

    // The conversation key of one draft: the platform word ("whatsapp", else "imessage"), "|",
    // and the chat row id it replies into when it has one, else its recipient handle in lower
    // case (nothing trimmed or removed).
    [[nodiscard]] static QString threadKey(const Draft &draft);

    // --- Queries (DraftThreadQueries.cpp). Pure; worked out anew on every call. ---

    // Which drafts count as still waiting for queueDrafts().
    enum class QueueScope {
        IncludingScheduled, // every draft without `sent_at`
        ExcludingScheduled, // every draft without `sent_at` and without `scheduled_send_at`
    };

    // The date every ordering of drafts uses: the parsed `sent_at`, else the parsed
    // `staged_at`, else the distant past (earlier than any real date).
    [[nodiscard]] static QDateTime draftSortDate(const Draft &draft);
    // draftSortDate() as milliseconds since 1970, the distant past as the smallest value.
    [[nodiscard]] static qint64 draftSortKey(const Draft &draft);

    // The draft with the latest sort date; of drafts sharing it, the first in `drafts`.
    // Requires at least one draft.
    [[nodiscard]] const Draft &newestDraft() const;
    // The drafts without `sent_at`, oldest first (stable).
    [[nodiscard]] DraftList pendingDrafts() const;
    // The drafts with `sent_at` (even an empty one), oldest first (stable).
    [[nodiscard]] DraftList sentDrafts() const;
    // How many drafts have `sent_at`.
    [[nodiscard]] int sentCount() const;
    // Pending drafts without, and with, `scheduled_send_at`; together all pending drafts.
    [[nodiscard]] int draftCount() const;
    [[nodiscard]] int scheduledCount() const;
    // A WhatsApp thread whose newest draft is addressed to a WhatsApp group id. An iMessage
    // thread never is, even when addressed to an iMessage group.
    [[nodiscard]] bool isGroupConversation() const;
    // The context messages of all drafts without repeats (direction, sender handle and name,
    // time text and body make a message; the first occurrence wins), dated ones first in
    // time order, then the undated ones in their order of appearance.
    [[nodiscard]] QList<ContextMessage> contextMessages() const;

    // The drafts a queue of waiting work shows: every waiting draft, plus each draft sent
    // within the seven days before `now` (strictly later than the cutoff) into a conversation
    // that has a waiting draft. Empty when nothing waits. Keeps the given order.
    [[nodiscard]] static DraftList queueDrafts(
        const DraftList &drafts, const QDateTime &now, QueueScope scope);
    static constexpr qint64 kQueueSentWindowSeconds = 604800;

    // --- Grouping (DraftThreadGrouping.cpp). ---

    // One thread per thread key, each with its drafts oldest first (stable) and its name,
    // subtitle and platform from its last draft; newest thread first, equal dates by display
    // name ignoring letter case in the current locale.
    [[nodiscard]] static QList<DraftThread> group(const DraftList &drafts);
    // group() of the drafts without `sent_at`, without a list of them made first.
    [[nodiscard]] static QList<DraftThread> groupUnsent(const DraftList &drafts);
    // The thread `key` of drafts that share that key and are already oldest first (stable), with
    // its name, subtitle and platform from its last draft, as group() makes each of its threads.
    // Requires at least one draft.
    [[nodiscard]] static DraftThread ofSortedDrafts(QString key, DraftList drafts);

    bool operator==(const DraftThread &) const = default;
};

} // namespace zarvo
