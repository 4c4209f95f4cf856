#pragma once

#include "conversations/RecentComposeThread.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// Folds the chats of one person on one platform into one conversation row: the newest chat
// leads the row and the others travel with it in `consolidatedSiblings`, newest first.
// Pure functions, safe on any thread.
namespace ConversationConsolidationPolicy {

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

} // namespace ConversationConsolidationPolicy
} // namespace zarvo
