#pragma once

#include "conversations/MessageConversation.h"
#include "conversations/RecentComposeThread.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace zarvo {

// Finds a person's conversation from that person's handles, through the contact keys of
// ContactAvatarStore::canonicalKey (a phone number keys on its last ten digits however it is
// written, an e-mail address ignores letter case, a WhatsApp user id keys on its number).
// Pure.
namespace ConversationHandleMatcher {

// The first thread whose canonicalHandleKeys() share a key with the handles; nothing when the
// handles have no key (blank texts, words without "@", WhatsApp group ids) or none matches.
[[nodiscard]] std::optional<RecentComposeThread> matchThread(
    const QStringList &handles, const QList<RecentComposeThread> &threads);

// The same over conversation rows, testing each row's conversation.
[[nodiscard]] std::optional<MessageConversation> match(
    const QStringList &handles, const QList<MessageConversation> &conversations);

} // namespace ConversationHandleMatcher
} // namespace zarvo
