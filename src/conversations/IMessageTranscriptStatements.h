#pragma once

#include "conversations/ChatDbSchema.h"

#include <QByteArray>
#include <QString>

namespace zarvo {

// The SQL of the Messages transcript reader.
//
// The reference page statement orders every message of the chat by date before it limits, and
// the reference tapback statement tries three patterns per page message on every message of the
// chat; on a chat of a few hundred thousand messages each costs far more than a page should.
// The statements the reader runs return the same rows in the same order through the indexes:
// a page walks chat_message_join(chat_id, message_date, message_id) backwards from the cursor
// (Messages keeps message_date equal to message.date), and the tapbacks are found through the
// message(associated_message_guid) index by exact comparison of the stored target, never by a
// pattern built from a GUID. The
// reference statements stay as the oracle the tests hold the fast ones to.
namespace IMessageTranscriptStatements {

// Without the join table's date copy the page is read through the reference statement; a
// missing message column reads as its stand-in value.
using Schema = ChatDbSchema;

// Columns of both page statements: guid, date, is_from_me, handle id, text, attributedBody,
// associated_message_type, date_delivered, date_read, ROWID, cache_has_attachments.
// Parameters: 1 the chat id, 2 and 3 the exclusive cursor (both NULL for none), 4 the limit.
[[nodiscard]] QByteArray pageReference(const Schema &schema = {});
// The fast form; the text differs with and without a cursor so that the cursor bounds the index
// walk. Same parameters.
[[nodiscard]] QByteArray page(bool withCursor, const Schema &schema = {});
// Every message of the chat stored at exactly one date (parameter 2) that the page statement
// would return, in its order; parameter 1 the chat id. Completes a page that ended inside one
// instant.
[[nodiscard]] QByteArray instant(const Schema &schema = {});

// The attachments of `count` messages, bound to parameters 1..count. Columns: message id,
// filename, mime_type, transfer_name, total_bytes.
[[nodiscard]] QByteArray attachments(int count, bool hideAttachmentColumn);

// Tapbacks of the chat (parameter 1) whose stored target names one of `count` GUIDs. Columns:
// associated_message_type, associated_message_guid, date, is_from_me, handle id, emoji.
// The reference binds three values per GUID (the GUID, "bp:" and the GUID, and the escaped
// "p:%/" pattern) to 2 + 3k, 3 + 3k and 4 + 3k.
[[nodiscard]] QByteArray tapbacksReference(int count, bool emojiColumn);
// The fast form binds each GUID once, to 2 + k, and compares the stored target exactly: the
// GUID itself, "bp:" and the GUID, or "p:", a part without "/", "/" and the GUID.
[[nodiscard]] QByteArray tapbacks(int count, bool emojiColumn);

// The LIKE pattern of the reference statement for one GUID: "p:%/" and the GUID with "\", "%"
// and "_" escaped by "\".
[[nodiscard]] QString partPattern(const QString &guid);

} // namespace IMessageTranscriptStatements
} // namespace zarvo
