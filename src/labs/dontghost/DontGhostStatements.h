#pragma once

#include "conversations/ChatDbSchema.h"

#include <QByteArray>

namespace zarvo {

// The SQL of the iMessage candidate load.
//
// The reference statements aggregate every message of every chat (the chat list, the newest
// activity of every handle) or sort every message of a chat (the transcript) before they limit,
// which on a large database costs a second per statement. The statements the scanner runs
// return the same rows in the same order through chat_message_join(chat_id, message_date,
// message_id) instead, which Messages keeps in step with message.date: one index step per chat
// for its newest message, and a transcript read newest first until its limit. The reference
// statements stay as the oracle the tests hold the fast ones to, and run on a database
// without the join table's date copy.
namespace DontGhostStatements {

using Schema = ChatDbSchema;

// One-to-one chats (style 45 with one distinct handle) by their newest message, newest first.
// Columns: chat row id, display name, the handle, 1, newest message date. Parameter 1: limit.
[[nodiscard]] QByteArray recentChats(const Schema &schema = {});
[[nodiscard]] QByteArray recentChatsReference(const Schema &schema = {});

// The newest message date of every handle over every chat it is in. Columns: handle, date.
[[nodiscard]] QByteArray latestActivity(const Schema &schema = {});
[[nodiscard]] QByteArray latestActivityReference(const Schema &schema = {});

// The newest messages with content of one chat, newest first. Columns: row id, date, is_from_me,
// text, attributedBody, sender handle, associated_message_type. Parameters: chat id, limit.
[[nodiscard]] QByteArray transcript(const Schema &schema = {});
[[nodiscard]] QByteArray transcriptReference(const Schema &schema = {});

} // namespace DontGhostStatements
} // namespace zarvo
