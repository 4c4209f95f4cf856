#pragma once

#include "conversations/RecentComposeThread.h"
#include "models/ContextMessage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// Folds the chats of one person on one platform into one conversation row: the newest chat
// leads the row and the others travel with it in `consolidatedSiblings`, newest first.
// Pure functions, safe on any thread.
namespace ConversationConsolidationPolicy {

// From the contact key of a handle (ContactAvatarStore::canonicalKey) to the address-book
// identifier of the first contact that holds it.
using ContactIdentities = QHash<QString, QString>;

// The key under which threads are folded; none keeps a thread on its own row.
using ContactKeyFunction = std::function<std::optional<QString>(const RecentComposeThread &)>;

// Folds the threads that share a key.
//
// Rows folded earlier are first taken apart (the lead without siblings, then its siblings in
// their stored order), so feeding a folded list back in gives the same rows and a row whose
// siblings no longer share its key falls apart. Each row of a folded key stands where the
// first of its threads stood; its lead is the newest thread (a missing date counts as the
// distant past, equal dates by smaller id). The result is not sorted as a whole.
[[nodiscard]] QList<RecentComposeThread> merge(
    const QList<RecentComposeThread> &threads, const ContactKeyFunction &contactKey);

// The key under which one person's chats on one platform meet: the platform's raw value, "|"
// and the person's address-book identifier. Group chats (also WhatsApp group ids), handles
// without a contact key and handles without an identity have none.
[[nodiscard]] std::optional<QString> contactKey(
    const RecentComposeThread &thread, const ContactIdentities &identities);

// The fold with `contactKey`: the form every caller uses.
[[nodiscard]] QList<RecentComposeThread> merge(
    const QList<RecentComposeThread> &threads, const ContactIdentities &identities);

// One page of the joined transcript of a folded row, oldest first: the pages (the lead's
// first) are joined in time order without repeats, and the newest `limit` messages are kept
// together with every older message of the exact instant of the oldest one kept, so messages
// of one instant are never split across pages. A limit below 1 gives an empty page.
[[nodiscard]] QList<ContextMessage> unionTranscriptPage(
    const QList<QList<ContextMessage>> &pages, qsizetype limit);

} // namespace ConversationConsolidationPolicy
} // namespace zarvo
