#include "labs/eq/EQScanner.h"

#include "conversations/AttributedBodyDecoder.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "labs/eq/EQContactResolver.h"
#include "labs/eq/EQContextDepthText.h"
#include "labs/eq/EQMessageBody.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace zarvo::EQScanner {

namespace {

QByteArray joined(std::initializer_list<const char *> lines)
{
    QByteArray text;
    for (const char *line : lines) {
        if (!text.isEmpty())
            text += '\n';
        text += line;
    }
    return text;
}

QString messageOr(const QString &message, const char *fallback)
{
    return message.isEmpty() ? QString::fromLatin1(fallback) : message;
}

EQResult<SqliteDatabase> open(const EQPaths &paths)
{
    if (!QFileInfo::exists(paths.chatDatabase))
        return EQError::chatDbMissing();
    SqliteResult<SqliteDatabase> opened = SqliteDatabase::openReadOnly(paths.chatDatabase);
    if (!opened)
        return EQError::sqliteOpen(messageOr(opened.error().message, "unknown error"));
    return std::move(opened.value());
}

EQResult<SqliteStatement> prepare(SqliteDatabase &db, const QByteArray &sql)
{
    SqliteResult<SqliteStatement> prepared = db.prepare(std::string_view(sql.constData(), std::size_t(sql.size())));
    if (!prepared || !prepared->isValid())
        return EQError::sqlitePrepare(messageOr(prepared ? db.lastError().message : prepared.error().message, "unknown error"));
    return std::move(prepared.value());
}

EQError stepError(const SqliteStatement &statement)
{
    return EQError::sqlitePrepare(messageOr(statement.lastError().message, "unknown error"));
}

QDateTime dateOf(const SqliteStatement &s, int column)
{
    return AppleDate::toDateTime(s.columnInt64(column));
}

// Nanoseconds since 2001, rounded to the nearest whole number.
qint64 storedNanoseconds(const QDateTime &when)
{
    const double seconds = double(when.toMSecsSinceEpoch()) / 1000.0 - AppleDate::kSecondsFrom1970To2001;
    return qint64(std::llround(seconds * 1e9));
}

EQResult<bool> run(SqliteDatabase &db, const char *sql)
{
    EQResult<SqliteStatement> statement = prepare(db, QByteArray(sql));
    if (!statement)
        return *statement.error;
    if (statement.value->step() == SqliteStatement::StepResult::Error)
        return stepError(*statement.value);
    return true;
}

// One row of a thread's statement, without its body.
struct ThreadRow {
    qint64 id = 0;
    qint64 date = 0; // as stored; 0 when NULL
    bool undated = false;
    bool fromMe = false;
};

ThreadRow threadRowOf(const SqliteStatement &s)
{
    return { s.columnInt64(0), s.columnInt64(1), s.isNull(1),
        s.columnType(2) == SqliteStatement::ColumnType::Integer && s.columnInt64(2) == 1 };
}

EQMessage messageOf(const ThreadRow &row, QString body)
{
    return { row.id, row.fromMe, std::move(body), AppleDate::toDateTime(row.date) };
}

// The thread's statement, prepared and bound, and whether it gives the messages of one stored
// date by descending row id (the messages statement without a limit) rather than ascending.
struct ThreadStatement {
    SqliteStatement statement;
    bool runsByDescendingId = false;
};

EQResult<ThreadStatement> prepareThread(
    SqliteDatabase &db, qint64 chatID, std::optional<int> limit, const std::optional<QDateTime> &sinceDate)
{
    const bool joinDate = readsThroughJoinDateIndex(db);
    const QByteArray sql = joinDate ? messagesStatement(sinceDate.has_value(), limit.has_value())
                                    : messagesReferenceStatement(sinceDate.has_value(), limit.has_value());
    EQResult<SqliteStatement> statement = prepare(db, sql);
    if (!statement)
        return *statement.error;
    SqliteStatement &s = *statement.value;
    int parameter = 1;
    bool bound = s.bindInt64(parameter++, chatID);
    if (sinceDate)
        bound = bound && s.bindInt64(parameter++, storedNanoseconds(*sinceDate));
    if (limit)
        bound = bound && s.bindInt(parameter++, *limit);
    if (!bound)
        return stepError(s);
    return ThreadStatement { std::move(s), joinDate && !limit };
}

// Rows read newest first, put oldest first. The reference statement gives the messages of one
// stored date by ascending row id, so the list has them by descending row id; where the
// statement gave them by descending row id, each such run is turned before the whole list.
template <typename T, typename RowOf> void toOldestFirst(QList<T> &rows, bool runsByDescendingId, RowOf rowOf)
{
    if (runsByDescendingId) {
        const auto sameDate = [&](const T &a, const T &b) {
            const ThreadRow &x = rowOf(a);
            const ThreadRow &y = rowOf(b);
            return x.undated == y.undated && x.date == y.date;
        };
        for (auto first = rows.begin(); first != rows.end();) {
            auto end = std::next(first);
            while (end != rows.end() && sameDate(*first, *end))
                ++end;
            std::reverse(first, end);
            first = end;
        }
    }
    std::reverse(rows.begin(), rows.end());
}

// The indexes evenlySample takes of `n` messages, in order.
QList<qsizetype> evenPositions(qsizetype n, int count)
{
    QList<qsizetype> positions;
    if (count <= 0 || n == 0)
        return positions;
    if (count >= n) {
        for (qsizetype i = 0; i < n; ++i)
            positions.append(i);
    } else if (count == 1) {
        positions.append(n / 2);
    } else {
        const double step = double(n - 1) / double(count - 1);
        for (int i = 0; i < count; ++i)
            positions.append(qsizetype(std::round(step * i)));
    }
    return positions;
}

// The indexes sampleForReport takes of `n` messages, n above `maxCount`: the head, the middle's
// sample and the tail, in that order. Head and tail overlap where n is small.
QList<qsizetype> reportPositions(qsizetype n, int maxCount)
{
    const int head = std::clamp(maxCount / 7, 12, 36);
    const int tail = std::clamp(maxCount / 3, 40, 96);
    const int middleTarget = std::max(0, maxCount - head - tail);

    const qsizetype middleStart = std::min<qsizetype>(head, n);
    const qsizetype middleEnd = std::max<qsizetype>(n - tail, middleStart);

    QList<qsizetype> positions;
    for (qsizetype i = 0; i < middleStart; ++i)
        positions.append(i);
    for (const qsizetype i : evenPositions(middleEnd - middleStart, middleTarget))
        positions.append(middleStart + i);
    for (qsizetype i = std::max<qsizetype>(0, n - tail); i < n; ++i)
        positions.append(i);
    return positions;
}

// The picked messages, each id once (its first), by date with a stable sort.
QList<EQMessage> uniqueOldestFirst(const QList<EQMessage> &picked)
{
    QList<EQMessage> unique;
    QSet<qint64> taken;
    for (const EQMessage &m : picked) {
        if (taken.contains(m.id))
            continue;
        taken.insert(m.id);
        unique.append(m);
    }
    std::stable_sort(unique.begin(), unique.end(),
        [](const EQMessage &a, const EQMessage &b) { return a.sentAt < b.sentAt; });
    return unique;
}

// The bodies of the sampled messages, read again by row id inside the transaction that read
// the thread, so they are the rows the thread's statement saw.
EQResult<bool> fillBodies(SqliteDatabase &db, QList<EQMessage> &messages)
{
    EQResult<SqliteStatement> statement
        = prepare(db, QByteArrayLiteral("SELECT m.text, m.attributedBody FROM message m WHERE m.ROWID = ?1"));
    if (!statement)
        return *statement.error;
    SqliteStatement &s = *statement.value;
    for (EQMessage &m : messages) {
        if (!s.reset() || !s.bindInt64(1, m.id))
            return stepError(s);
        const SqliteStatement::StepResult step = s.step();
        if (step == SqliteStatement::StepResult::Error)
            return stepError(s);
        if (step == SqliteStatement::StepResult::Row)
            m.body = EQMessageBody::of(s.columnTextBytes(0), s.columnBlobBytes(1));
        if (m.body.isEmpty())
            return EQError::sqlitePrepare(
                QStringLiteral("message %1 changed while its thread was read").arg(m.id));
    }
    return true;
}

} // namespace

QByteArray peopleReferenceStatement()
{
    return joined({
        "SELECT c.ROWID,",
        "       c.display_name,",
        "       h.id,",
        "       COUNT(m.ROWID) AS message_count,",
        "       MAX(m.date) AS last_date",
        "FROM chat c",
        "JOIN chat_handle_join chj ON chj.chat_id = c.ROWID",
        "JOIN handle h ON h.ROWID = chj.handle_id",
        "JOIN chat_message_join cmj ON cmj.chat_id = c.ROWID",
        "JOIN message m ON m.ROWID = cmj.message_id",
        "WHERE (",
        "  SELECT COUNT(*)",
        "  FROM chat_handle_join one_to_one",
        "  WHERE one_to_one.chat_id = c.ROWID",
        ") = 1",
        "  AND (",
        "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)",
        "    OR m.attributedBody IS NOT NULL",
        "  )",
        "GROUP BY c.ROWID, c.display_name, h.id",
        "HAVING COUNT(m.ROWID) >= 8",
        "ORDER BY MAX(m.date) DESC",
        "LIMIT ?",
    });
}

// The one-to-one chats with their names and handles first (a few thousand rows), then one pass
// over the messages in row order: CROSS JOIN keeps the message table outside, and the unary
// plus keeps the planner from turning the chat list into an index probe per chat and message.
QByteArray peopleStatement()
{
    return QByteArrayLiteral(R"sql(WITH single AS MATERIALIZED (
  SELECT c.ROWID AS chat_id, c.display_name AS display_name, h.id AS handle_text
  FROM chat c
  JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
  JOIN handle h ON h.ROWID = chj.handle_id
  WHERE (SELECT COUNT(*) FROM chat_handle_join one_to_one WHERE one_to_one.chat_id = c.ROWID) = 1
),
counted AS MATERIALIZED (
  SELECT cmj.chat_id AS chat_id, COUNT(m.ROWID) AS message_count, MAX(m.date) AS last_date
  FROM message m
  CROSS JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
  WHERE (m.attributedBody IS NOT NULL OR (m.text IS NOT NULL AND length(trim(m.text)) > 0))
    AND +cmj.chat_id IN (SELECT chat_id FROM single)
  GROUP BY cmj.chat_id
  HAVING COUNT(m.ROWID) >= 8
)
SELECT s.chat_id, s.display_name, s.handle_text, k.message_count, k.last_date
FROM counted k
CROSS JOIN single s ON s.chat_id = k.chat_id
ORDER BY k.last_date DESC, s.chat_id
LIMIT ?1)sql");
}

QByteArray messagesReferenceStatement(bool withSinceDate, bool withLimit)
{
    QByteArray sql = joined({
        "SELECT m.ROWID, m.date, m.is_from_me, m.text, m.attributedBody",
        "FROM message m",
        "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID",
        "WHERE cmj.chat_id = ?",
        "  AND (",
        "    (m.text IS NOT NULL AND length(trim(m.text)) > 0)",
        "    OR m.attributedBody IS NOT NULL",
        "  )",
    });
    if (withSinceDate)
        sql += "\n        AND m.date >= ?";
    sql += "\n      ORDER BY m.date DESC";
    if (withLimit)
        sql += "\n      LIMIT ?";
    return sql;
}

// The join table leads (CROSS JOIN keeps it outside), walked newest first through its
// (chat_id, message_date, message_id) index, each message looked up by row id; with a limit the
// walk stops there. The date bound is checked on the message row too, so a join row out of step
// never lets an older message in. With a limit, the messages of one date come by ascending row
// id, as from the reference (a small sort of each run of one date, which a cut run needs);
// without one, by descending row id, the index's own order, and the reader turns each run.
QByteArray messagesStatement(bool withSinceDate, bool withLimit)
{
    QByteArray sql = QByteArrayLiteral(R"sql(SELECT m.ROWID, m.date, m.is_from_me, m.text, m.attributedBody
FROM chat_message_join cmj
CROSS JOIN message m ON m.ROWID = cmj.message_id
WHERE cmj.chat_id = ?1
  AND ((m.text IS NOT NULL AND length(trim(m.text)) > 0) OR m.attributedBody IS NOT NULL))sql");
    if (withSinceDate)
        sql += "\n  AND cmj.message_date >= ?2 AND m.date >= ?2";
    sql += withLimit ? "\nORDER BY cmj.message_date DESC, cmj.message_id ASC"
                     : "\nORDER BY cmj.message_date DESC, cmj.message_id DESC";
    if (withLimit)
        sql += withSinceDate ? "\nLIMIT ?3" : "\nLIMIT ?2";
    return sql;
}

bool readsThroughJoinDateIndex(SqliteDatabase &db)
{
    SqliteResult<SqliteStatement> query
        = db.prepare("SELECT 1 FROM pragma_index_list('chat_message_join') AS list\n"
                     "JOIN pragma_index_xinfo(list.name) AS first\n"
                     "JOIN pragma_index_xinfo(list.name) AS second\n"
                     "WHERE list.partial = 0\n"
                     "  AND first.seqno = 0 AND first.name = 'chat_id' COLLATE NOCASE\n"
                     "  AND first.coll = 'BINARY' COLLATE NOCASE\n"
                     "  AND second.seqno = 1 AND second.name = 'message_date' COLLATE NOCASE\n"
                     "  AND second.coll = 'BINARY' COLLATE NOCASE\n"
                     "LIMIT 1");
    return query && query->step() == SqliteStatement::StepResult::Row;
}

EQResult<QList<EQPerson>> loadPeople(const EQPaths &paths, int limit)
{
    EQResult<SqliteDatabase> db = open(paths);
    if (!db)
        return *db.error;
    EQResult<SqliteStatement> statement = prepare(*db.value, peopleStatement());
    if (!statement)
        return *statement.error;
    SqliteStatement &s = *statement.value;
    if (!s.bindInt(1, limit))
        return stepError(s);

    const EQContactResolver resolver = EQContactResolver::load(paths.contactsCache);
    QList<EQPerson> people;
    QSet<QString> seen;
    for (;;) {
        const SqliteStatement::StepResult step = s.step();
        if (step == SqliteStatement::StepResult::Done)
            break;
        if (step == SqliteStatement::StepResult::Error)
            return stepError(s);
        const qint64 id = s.columnInt64(0);
        const std::optional<QString> displayName = s.columnText(1);
        const std::optional<QString> rawHandle = s.columnText(2);
        if (!rawHandle)
            continue;
        const QString handle = rawHandle->trimmed();
        if (handle.isEmpty())
            continue;
        const QString key = handle.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QString name = displayName ? displayName->trimmed() : QString();
        EQPerson person;
        person.id = id;
        person.displayName = !name.isEmpty() ? name : resolver.resolve(handle).value_or(handle);
        person.handle = handle;
        person.messageCount = s.columnInt(3);
        person.lastMessageAt = dateOf(s, 4);
        people.append(person);
    }
    return people;
}

EQResult<QList<EQMessage>> loadMessages(
    const EQPaths &paths, qint64 chatID, std::optional<int> limit, const std::optional<QDateTime> &sinceDate)
{
    EQResult<SqliteDatabase> db = open(paths);
    if (!db)
        return *db.error;
    EQResult<ThreadStatement> thread = prepareThread(*db.value, chatID, limit, sinceDate);
    if (!thread)
        return *thread.error;
    SqliteStatement &s = thread.value->statement;

    QList<std::pair<ThreadRow, QString>> rows;
    for (;;) {
        const SqliteStatement::StepResult step = s.step();
        if (step == SqliteStatement::StepResult::Done)
            break;
        if (step == SqliteStatement::StepResult::Error)
            return stepError(s);
        QString body = EQMessageBody::of(s.columnTextBytes(3), s.columnBlobBytes(4));
        if (body.isEmpty())
            continue;
        rows.append({ threadRowOf(s), std::move(body) });
    }
    toOldestFirst(rows, thread.value->runsByDescendingId,
        [](const auto &row) -> const ThreadRow & { return row.first; });
    QList<EQMessage> messages;
    messages.reserve(rows.size());
    for (auto &[row, body] : rows)
        messages.append(messageOf(row, std::move(body)));
    return messages;
}

QDateTime pastYearStart(const QDateTime &now)
{
    return now.toLocalTime().addYears(-1);
}

// The same messages as sampleForReport(loadMessages(...)), but a long thread's rows are kept
// without their bodies (most are not sampled): only the sample's bodies are made, read again by
// row id in the same transaction.
EQResult<QList<EQMessage>> loadContextMessages(
    const EQPaths &paths, qint64 chatID, EQContextDepth depth, const QDateTime &now)
{
    const std::optional<QDateTime> since
        = depth == EQContextDepth::PastYear ? std::optional(pastYearStart(now)) : std::nullopt;
    const int maxCount = EQContextDepthText::maximumSample(depth);
    EQResult<SqliteDatabase> db = open(paths);
    if (!db)
        return *db.error;
    if (EQResult<bool> begun = run(*db.value, "BEGIN"); !begun)
        return *begun.error;

    QList<ThreadRow> rows;
    {
        EQResult<ThreadStatement> thread = prepareThread(*db.value, chatID, std::nullopt, since);
        if (!thread)
            return *thread.error;
        SqliteStatement &s = thread.value->statement;
        for (;;) {
            const SqliteStatement::StepResult step = s.step();
            if (step == SqliteStatement::StepResult::Done)
                break;
            if (step == SqliteStatement::StepResult::Error)
                return stepError(s);
            if (EQMessageBody::exists(s.columnTextBytes(3), s.columnBlobBytes(4)))
                rows.append(threadRowOf(s));
        }
        toOldestFirst(rows, thread.value->runsByDescendingId,
            [](const ThreadRow &row) -> const ThreadRow & { return row; });
    }

    QList<EQMessage> sample;
    if (maxCount >= rows.size()) {
        sample.reserve(rows.size());
        for (const ThreadRow &row : rows)
            sample.append(messageOf(row, {}));
    } else {
        QList<EQMessage> picked;
        for (const qsizetype i : reportPositions(rows.size(), maxCount))
            picked.append(messageOf(rows[i], {}));
        sample = uniqueOldestFirst(picked);
    }
    if (EQResult<bool> filled = fillBodies(*db.value, sample); !filled)
        return *filled.error;
    if (EQResult<bool> ended = run(*db.value, "COMMIT"); !ended)
        return *ended.error;
    return sample;
}

QList<EQMessage> evenlySample(const QList<EQMessage> &messages, int count)
{
    QList<EQMessage> sample;
    for (const qsizetype i : evenPositions(messages.size(), count))
        sample.append(messages[i]);
    return sample;
}

QList<EQMessage> sampleForReport(const QList<EQMessage> &messages, int maxCount)
{
    if (maxCount >= messages.size())
        return messages;
    QList<EQMessage> picked;
    for (const qsizetype i : reportPositions(messages.size(), maxCount))
        picked.append(messages[i]);
    return uniqueOldestFirst(picked);
}

std::optional<QString> decodeAttributedBody(const std::optional<QByteArray> &bytes)
{
    return AttributedBodyDecoder::decode(bytes);
}

} // namespace zarvo::EQScanner
