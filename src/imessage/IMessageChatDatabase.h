#pragma once

#include "core/SqliteDatabase.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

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

// The chats of a prepared (and bound) query whose rows are chat ROWID, chat guid and handle text,
// in row order: every row with a guid that `accept(guid, handles)` takes (a missing handle text
// reads as empty). Nothing when a step fails: a read cut short (a busy database) could hide the
// chat that should win.
[[nodiscard]] std::optional<QList<Candidate>> readCandidates(SqliteStatement &statement,
    const std::function<bool(const QString &guid, const QString &handles)> &accept);

// The candidate whose newest message (the greatest chat_message_join.message_date of the chat)
// is the latest; a chat without messages, or when the dates cannot be read, counts as older than
// any dated one. Between equal dates the larger chat id wins. Nothing only for an empty list.
[[nodiscard]] std::optional<Candidate> mostRecent(SqliteDatabase &db, const QList<Candidate> &candidates);

} // namespace IMessageChatDatabase
} // namespace zarvo
