#include "imessage/IMessageChatDatabase.h"

#include <QFileInfo>
#include <limits>

namespace zarvo {

std::optional<SqliteDatabase> IMessageChatDatabase::open(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    if (!db)
        return std::nullopt;
    return std::move(db.value());
}

std::optional<QList<IMessageChatDatabase::Candidate>> IMessageChatDatabase::readCandidates(
    SqliteStatement &statement,
    const std::function<bool(const QString &guid, const QString &handles)> &accept)
{
    QList<Candidate> candidates;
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

std::optional<IMessageChatDatabase::Candidate> IMessageChatDatabase::mostRecent(
    SqliteDatabase &db, const QList<Candidate> &candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    if (candidates.size() == 1)
        return candidates.first();

    SqliteResult<SqliteStatement> newest
        = db.prepare("SELECT MAX(message_date) FROM chat_message_join WHERE chat_id = ?");
    const auto newestDate = [&](qint64 chatID) -> qint64 {
        constexpr qint64 undated = std::numeric_limits<qint64>::min();
        if (!newest)
            return undated;
        SqliteStatement &statement = newest.value();
        statement.reset();
        statement.clearBindings();
        if (!statement.bindInt64(1, chatID))
            return undated;
        if (statement.step() != SqliteStatement::StepResult::Row || statement.isNull(0))
            return undated;
        return statement.columnInt64(0);
    };

    std::optional<Candidate> best;
    qint64 bestDate = 0;
    for (const Candidate &candidate : candidates) {
        const qint64 date = newestDate(candidate.chatID);
        if (!best || date > bestDate || (date == bestDate && candidate.chatID > best->chatID)) {
            best = candidate;
            bestDate = date;
        }
    }
    return best;
}

} // namespace zarvo
