#pragma once

#include "labs/eq/EQError.h"
#include "labs/eq/EQMessage.h"
#include "labs/eq/EQPaths.h"
#include "labs/eq/EQPerson.h"
#include "preferences/EQContextDepth.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

namespace zarvo {

class SqliteDatabase;

// The reports' own small reader of the Messages database: the one-to-one threads worth a
// report, the readable messages of one thread (text, or a rich body that decodes) and the cut
// of a long thread down to its older, middle and recent parts. Blocking and without state:
// every call opens its own read-only connection and closes it before it returns; for
// background threads only. An error fails the whole call; no partial list comes back.
namespace EQScanner {

inline constexpr int kPeopleLimit = 80;
inline constexpr int kPreviewLimit = 8;
inline constexpr int kMinimumReadableMessages = 8;

// The statements as they are prepared.
//
// The people statement reads the message table once in row order, finds each message's chats
// through chat_message_join(message_id) and counts the readable ones of the one-to-one chats;
// the reference statement walks every chat's join rows and looks each message up by row id,
// which on a large database costs a random read per message and several times as long. Both
// give the same rows in the same order (chats whose newest readable messages share a time by
// ascending row id); the reference stays as the oracle the tests hold the fast one to.
[[nodiscard]] QByteArray peopleStatement();
[[nodiscard]] QByteArray peopleReferenceStatement();
//
// The messages statement walks the chat's rows of chat_message_join(chat_id, message_date,
// message_id) newest first (Messages keeps message_date equal to message.date), so a preview
// reads its 8 messages and a whole thread needs no sort; the reference statement orders every
// message of the chat by message.date first (on a large chat it reads and sorts all of them for
// a preview). Both give the same rows. The messages of one date come by ascending row id from
// the limited form, as the reference gives them on this SQLite, and by descending row id from
// the unlimited one, which the reader turns. Parameters: the chat id, then the date bound and
// the limit where asked for. The reference stays as the oracle the tests hold the fast one to,
// and serves databases without the date index.
[[nodiscard]] QByteArray messagesStatement(bool withSinceDate, bool withLimit);
[[nodiscard]] QByteArray messagesReferenceStatement(bool withSinceDate, bool withLimit);

// Whether the messages statement serves this database: its join table has an index (not a
// partial one) that starts with chat_id and message_date. Without one the reference statement
// is as fast and is used instead (older databases have neither the index nor the date copy).
[[nodiscard]] bool readsThroughJoinDateIndex(SqliteDatabase &db);

// One-to-one chats with at least 8 readable messages, newest readable message first; the first
// chat of each handle (case-insensitive) wins, so fewer than `limit` people may come back.
[[nodiscard]] EQResult<QList<EQPerson>> loadPeople(const EQPaths &paths, int limit);

// The thread's readable messages, oldest first: the newest `limit` of them when given, those
// dated on or after `sinceDate` when given.
[[nodiscard]] EQResult<QList<EQMessage>> loadMessages(
    const EQPaths &paths, qint64 chatID, std::optional<int> limit, const std::optional<QDateTime> &sinceDate);

// The sample of one report at `depth`, oldest first. `now` sets where the past year begins.
// The same messages as sampleForReport of loadMessages, but only the sample's bodies are made.
[[nodiscard]] EQResult<QList<EQMessage>> loadContextMessages(
    const EQPaths &paths, qint64 chatID, EQContextDepth depth, const QDateTime &now);

// The first moment of the past year: one calendar year before `now`, in local time.
[[nodiscard]] QDateTime pastYearStart(const QDateTime &now);

// `count` messages spread evenly over the list, first and last included.
[[nodiscard]] QList<EQMessage> evenlySample(const QList<EQMessage> &messages, int count);

// The list when it has no more than `maxCount`; else its oldest (maxCount / 7, 12...36), its
// newest (maxCount / 3, 40...96) and the rest spread evenly over the middle, oldest first.
[[nodiscard]] QList<EQMessage> sampleForReport(const QList<EQMessage> &messages, int maxCount);

// The text of a rich message body, or none.
[[nodiscard]] std::optional<QString> decodeAttributedBody(const std::optional<QByteArray> &bytes);

} // namespace EQScanner
} // namespace zarvo
