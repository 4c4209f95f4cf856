#pragma once

#include "core/SqliteDatabase.h"

#include <QList>
#include <QString>
#include <optional>

namespace zarvo {

// What the chat readers of this folder share: opening the Messages database and choosing the
// most recently used of several matching chats.
namespace IMessageChatDatabase {

// A read-only connection, with no busy wait, to the database at `path`; nothing when no file is
// there or it cannot be opened (for instance without permission to read the Messages folder).
[[nodiscard]] std::optional<SqliteDatabase> open(const QString &path);

struct Candidate {
    qint64 chatID = 0;
    QString chatGUID;
};

// The candidate whose newest message (the greatest chat_message_join.message_date of the chat)
// is the latest; a chat without messages, or when the dates cannot be read, counts as older than
// any dated one. Between equal dates the larger chat id wins. Nothing only for an empty list.
[[nodiscard]] std::optional<Candidate> mostRecent(SqliteDatabase &db, const QList<Candidate> &candidates);

} // namespace IMessageChatDatabase
} // namespace zarvo
