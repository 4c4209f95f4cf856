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

// Whether the listed conversation is the one `wanted` stands for (a conversation opened or sent
// to before the list held it): for a person, a conversation sharing one of its contact keys; for
// a group, a group on the same platform with exactly the same people, never one of them alone.
[[nodiscard]] bool standsFor(const RecentComposeThread &listed, const RecentComposeThread &wanted);

} // namespace ConversationHandleMatcher
} // namespace zarvo
