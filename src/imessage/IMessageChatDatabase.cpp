/*
 * Opens the chat database read-only and picks the most recently used chat among the rows a query
 * yields. mostRecentMatch() first gathers the accepted rows through readCandidates(), then
 * mostRecent() compares their newest message dates with a second query on the same connection.
 */
#include "imessage/IMessageChatDatabase.h"

#include <QFileInfo>
#include <limits>

namespace zarvo {

namespace {

// The accepted rows of a prepared query, in row order; nothing when a step fails.
std::optional<QList<IMessageChatDatabase::Candidate>> readCandidates(
    SqliteStatement &statement, const IMessageChatDatabase::ChatFilter &accept)
{
    QList<IMessageChatDatabase::Candidate> candidates;
    for (;;) {
        const SqliteStatement::StepResult step = statement.step();
        if (step == SqliteStatement::StepResult::Done)
            return candidates;
        if (step == SqliteStatement::StepResult::Error)
            return std::nullopt;
        const std::optional<QString> guid = statement.columnText(1);
        if (!guid)
            continue;
        if (accept(*guid, statement.columnText(2).value_or(QString())))
            candidates.append({ statement.columnInt64(0), *guid });
    }
}

} // namespace

std::optional<SqliteDatabase> IMessageChatDatabase::open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    if (!db)
        return std::nullopt;
    return std::move(db.value());
}

std::optional<IMessageChatDatabase::Candidate> IMessageChatDatabase::mostRecent(
    SqliteDatabase &db, const QList<Candidate> &candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    // A lone candidate wins whatever its date, so no query is needed.
    if (candidates.size() == 1)
        return candidates.first();

    // Prepared once and reused for each candidate. If this fails, all candidates count as undated
    // and the largest chat id wins.
    SqliteResult<SqliteStatement> newest
        = db.prepare("SELECT MAX(message_date) FROM chat_message_join WHERE chat_id = ?");
    const auto newestDate = [&](qint64 chatID) -> qint64 {
        constexpr qint64 undated = std::numeric_limits<qint64>::min();
        if (!newest)
            return undated;
        SqliteStatement &statement = newest.value();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        statement.reset();
        statement.clearBindings();
        if (!statement.bindInt64(1, chatID))
            return undated;
        // MAX over no rows still yields one row, holding NULL, so a chat without messages is
        // caught by isNull().
        if (statement.step() != SqliteStatement::StepResult::Row || statement.isNull(0))
            return undated;
        return statement.columnInt64(0);
    };

    std::optional<Candidate> best;
    qint64 bestDate = 0;
    for (const Candidate &candidate : candidates) {
        const qint64 date = newestDate(candidate.chatID);
        // The first candidate is taken whatever its date, since an undated one lies below the
        // initial 0. With chats 4 and 9 both dated 700, 9 wins in either order.
        if (!best || date > bestDate || (date == bestDate && candidate.chatID > best->chatID)) {
            best = candidate;
            bestDate = date;
        }
    }
    return best;
}

std::optional<IMessageChatDatabase::Candidate> IMessageChatDatabase::mostRecentMatch(
    SqliteDatabase &db, std::string_view sql, const QueryBinder &bind, const ChatFilter &accept)
{
    // Declared outside the block so that the rows outlive the statement, which is destroyed before
    // mostRecent() steps its own.
    std::optional<QList<Candidate>> candidates;
    {
        SqliteResult<SqliteStatement> statement = db.prepare(sql);
        if (!statement || (bind && !bind(*statement)))
            return std::nullopt;
        candidates = readCandidates(*statement, accept);
    }
    if (!candidates)
        return std::nullopt;
    return mostRecent(db, *candidates);
}

} // namespace zarvo
