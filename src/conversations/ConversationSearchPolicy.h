#pragma once

#include "conversations/MessageConversation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zarvo {

// The filter of the conversation list's search field and of the compose picker. Pure.
namespace ConversationSearchPolicy {

// The conversations, in their given order, whose searched texts hold every token of the
// query: the title, subtitle, handle and id of the row's conversation, "WhatsApp" or
// "iMessage", and the handle and id of each consolidated sibling (never the drafts). A token
// may match the texts as written or with all white space taken out, so "5551234567" finds
// "+1 (555) 123-4567". A query without tokens keeps every conversation.
[[nodiscard]] QList<MessageConversation> filtered(
    const QList<MessageConversation> &conversations, const QString &query);

// A conversation's searched texts as matched: spaced as written, and with all white space taken
// out. Made once per conversation, a search over many rows only matches tokens.
struct SearchKey {
    QString spaced;
    QString compact;
};
[[nodiscard]] SearchKey searchKey(const MessageConversation &conversation);
// Whether the two threads have the same searched texts, so one's key serves the other.
[[nodiscard]] bool sameSearchedTexts(const RecentComposeThread &a, const RecentComposeThread &b);
// Whether the key holds every token (tokens from `searchTokens`).
[[nodiscard]] bool matches(const SearchKey &key, const QStringList &tokens);

// Whether every conversation that holds the tokens `next` also holds the tokens `previous`
// (each previous token lies within one of the next ones), so a search for `next` needs to test
// only what a search for `previous` kept.
[[nodiscard]] bool narrows(const QStringList &previous, const QStringList &next);

// The text as searched: letters in lower case without accents, and every character (as the
// reader sees one) that is not a letter, number or white space turned into one space. Nothing
// is trimmed or collapsed.
[[nodiscard]] QString searchableText(const QString &text);

// The searchable query split at white space, without empty pieces.
[[nodiscard]] QStringList searchTokens(const QString &query);

} // namespace ConversationSearchPolicy
} // namespace zarvo
