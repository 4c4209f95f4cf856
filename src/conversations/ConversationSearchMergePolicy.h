#pragma once

#include "conversations/MessageConversation.h"
#include "conversations/RecentComposeThread.h"

#include <QList>

namespace zarvo {

// How the rows found by an all-time database search join the loaded rows that match a search.
namespace ConversationSearchMergePolicy {

// The loaded matches, then a row (without drafts) for each database thread not shown yet
// (neither as a row nor folded into one as a sibling; repeats dropped), sorted together in
// search order: a later last-message date first (a missing date counting as the distant
// past), equal dates by title in the current locale's case-insensitive order, stable.
[[nodiscard]] QList<MessageConversation> merge(
    const QList<MessageConversation> &loadedMatches, const QList<RecentComposeThread> &databaseMatches);

} // namespace ConversationSearchMergePolicy
} // namespace zarvo
