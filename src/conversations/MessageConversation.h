#pragma once

#include "conversations/DraftThread.h"
#include "conversations/MessageLookback.h"
#include "conversations/RecentComposeThread.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// One row of the conversation list: a conversation and the staged drafts attached to it.
struct MessageConversation {
    RecentComposeThread recent;
    std::optional<DraftThread> draftThread;

    [[nodiscard]] const QString &id() const { return recent.id; }

    // The conversation key of a listed conversation: the platform word, "|", and the chat row
    // id when it has one, else its handle in lower case. A draft replying into a chat and
    // that chat's row share this key.
    [[nodiscard]] static QString messageKey(const RecentComposeThread &thread);

    // The platform word, "|" and the handle in lower case, whether or not the row has a chat
    // row id; lets a draft addressed by handle find a chat keyed by its row id.
    [[nodiscard]] static QString handleKey(const RecentComposeThread &thread);

    // --- The merge with staged drafts (MessageConversationMerge.cpp). ---

    // `now` less the lookback's reach; none for all time.
    [[nodiscard]] static std::optional<QDateTime> lookbackCutoff(
        MessageLookback lookback, const QDateTime &now);

    // The rows of the conversation list, newest first (equal dates by title ignoring letter
    // case; rows equal on both keep the order recents-then-threads):
    // - recents older than the cutoff (`cutoff` when given, else from `lookback` and the
    //   clock; a recent without a date is older than any cutoff) are dropped, and of recents
    //   sharing a message key only the first is kept;
    // - each kept recent carries the draft thread found at its message key, else at its
    //   handle key, else through the first of its consolidated siblings that finds one (of
    //   several threads on one handle key, the one with the newest draft; equal ones by order);
    // - every draft thread carried by no row gets a row of its own, "draft-" and its id,
    //   dated by its newest draft's staging time. A thread is never left out of the list, also
    //   when its key is that of a consolidated sibling whose row already carries another thread;
    // - a row that carries a thread also takes in the drafts of the other threads on its handle
    //   key or a sibling's (a draft addressed by handle beside one replying into the chat, such as
    //   the composer's autosave beside a client's draft), unless such a thread replies into
    //   another listed chat or is carried already: one person, one row.
    // `draftThreads` must come from DraftThread::group(): each non-empty, keys unique.
    [[nodiscard]] static QList<MessageConversation> merge(MessageLookback lookback,
        const QList<DraftThread> &draftThreads, const QList<RecentComposeThread> &recents,
        const std::optional<QDateTime> &cutoff = std::nullopt);

    // The row made for a draft thread that no listed conversation carries.
    [[nodiscard]] static MessageConversation draftOnlyRow(const DraftThread &thread);

    // The unsent drafts, grouped and merged with the whole recent list: the Messages
    // conversations (one-to-one, then groups, with previews) and, with `includeWhatsApp`, the
    // WhatsApp threads. Blocks while the databases are read.
    [[nodiscard]] static QList<MessageConversation> load(
        MessageLookback lookback, const DraftList &drafts, bool includeWhatsApp);
    static constexpr int kAllWhatsAppLimit = 160;

    bool operator==(const MessageConversation &) const = default;
};

} // namespace zarvo
