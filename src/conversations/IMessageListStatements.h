#pragma once

#include "conversations/ChatDbSchema.h"

#include <QByteArray>

namespace zarvo {

// The SQL of the Messages conversation list readers.
//
// The reference statements aggregate every message of every chat before they order and limit,
// so on a large database (a million messages) one page costs seconds. The statements the
// readers run return the same rows in the same order through the indexes instead: the newest
// message of a chat is found through chat_message_join(chat_id, message_date, message_id),
// which Messages keeps in step with message.date, and the per-chat aggregates are computed
// only for the rows that survive the limit. The reference statements stay as the oracle that
// the tests hold the fast ones to.
//
// Parameters of the paged statements: 1 and 2 the exclusive cursor (both NULL for none, else
// both the raw chat.db date), 3 the row limit.
namespace IMessageListStatements {

// Without the join table's date copy the reference statements are run (same rows, just slower);
// without its date index the first page is ranked through the messages as later pages are; a
// missing message column reads as its stand-in value in every statement.
using Schema = ChatDbSchema;

// One-to-one chats. Columns: chat row id, display name, handle, newest message date, unread
// count, newest date of a message from the user (NULL when none), chat GUID, service name.
[[nodiscard]] QByteArray oneToOne(const Schema &schema = {});
[[nodiscard]] QByteArray oneToOneReference(const Schema &schema = {});

// Given one-to-one chats, `count` ids bound to parameters 1..count. Same columns; no limit.
[[nodiscard]] QByteArray oneToOneByIds(int count, const Schema &schema = {});

// Group chats. Columns: chat row id, display name, chat identifier, newest message date,
// unread count, participant handles joined with ",", chat GUID.
[[nodiscard]] QByteArray groups(const Schema &schema = {});
[[nodiscard]] QByteArray groupsReference(const Schema &schema = {});

// The newest message with content of every chat. Columns: chat row id, its date, text,
// attributedBody, associated_message_type, cache_has_attachments. One row per chat.
[[nodiscard]] QByteArray previews(const Schema &schema = {});
[[nodiscard]] QByteArray previewsReference(const Schema &schema = {});
// The same rows for the given chats only, `count` ids bound to parameters 1..count.
[[nodiscard]] QByteArray previewsOf(int count, const Schema &schema = {});

// The same rows with three columns more: the message row id, the join row id and the join row's
// date behind each preview. Needs the join table's date copy.
[[nodiscard]] QByteArray previewsWithIdsOf(int count, const Schema &schema = {});

// The highest message row id and the number of unread messages from others.
[[nodiscard]] QByteArray fingerprint();

} // namespace IMessageListStatements
} // namespace zarvo
