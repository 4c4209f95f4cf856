#pragma once

#include "core/SqliteDatabase.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

namespace zarvo {

// What the chat readers of this folder share: opening the Messages database, reading the
// matching chats of a query and choosing the most recently used of them.
namespace IMessageChatDatabase {

// A read-only connection, with no busy wait, to the database at `path`; nothing when no file is
// there or it cannot be opened (for instance without permission to read the Messages folder).
[[nodiscard]] std::optional<SqliteDatabase> open(const QString &path);

struct Candidate {
    qint64 chatID = 0;
    QString chatGUID;
};

// Whether a chat row counts: its guid and its handle text (empty when the row has none).
using ChatFilter = std::function<bool(const QString &guid, const QString &handles)>;
// Binds a query's parameters; false when a value cannot be bound.
using QueryBinder = std::function<bool(SqliteStatement &statement)>;

// The candidate whose newest message (the greatest chat_message_join.message_date of the chat)
// is the latest; a chat without messages, or when the dates cannot be read, counts as older than
// any dated one. Between equal dates the larger chat id wins. Nothing only for an empty list.
[[nodiscard]] std::optional<Candidate> mostRecent(SqliteDatabase &db, const QList<Candidate> &candidates);

// The most recent (as mostRecent() chooses) of the chats `sql` yields, its rows being chat
// ROWID, chat guid and handle text: of the rows with a guid, those `accept` takes. `bind`, when
// set, binds the query's parameters first. Nothing when the query cannot be prepared or bound,
// when no row is taken, or when a step fails: a read cut short (a busy database) could hide the
// chat that should win.
[[nodiscard]] std::optional<Candidate> mostRecentMatch(
    SqliteDatabase &db, std::string_view sql, const QueryBinder &bind, const ChatFilter &accept);

} // namespace IMessageChatDatabase
} // namespace zarvo
