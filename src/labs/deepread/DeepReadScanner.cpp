/*
 * Reads a time window of messages from an SQLite file and has them aggregated into statistics.
 * scan calls read and then the aggregator; read opens the database, binds the window's start to
 * the fixed statement and reduces the rows to counts and flags as they arrive. Failures up to the
 * binding return an error, whereas a failing step later only shortens the list.
 */
#include "labs/deepread/DeepReadScanner.h"

#include "core/AppStoragePaths.h"
#include "core/AppleDate.h"
#include "core/SqliteDatabase.h"
#include "labs/deepread/DeepReadAggregator.h"
#include "labs/deepread/DeepReadStyleProbe.h"

#include <QFileInfo>
#include <cmath>

namespace zarvo {

DeepReadScanner::DeepReadScanner()
    : m_path(AppStoragePaths::messagesDatabasePath())
{
}

DeepReadScanner::DeepReadScanner(QString databasePath)
    : m_path(std::move(databasePath))
{
}

qint64 DeepReadScanner::windowStart(int windowDays, const QDateTime &now)
{
    // Days are fixed spans of 86400 s, not calendar days. With now at 2001-01-02T00:00:00Z and a
    // window of 1 day, the start falls on the 2001 epoch and the bound is 0.
    const double unixSeconds = double(now.toMSecsSinceEpoch()) / 1000.0 - double(windowDays) * 86400.0;
    return qint64(std::round((unixSeconds - AppleDate::kSecondsFrom1970To2001) * 1e9));
}

DeepReadResult<QList<DeepReadRawMessage>> DeepReadScanner::read(int windowDays, const QDateTime &now) const
{
    // Checked before opening so that a missing file gets its own error rather than a general open
    // failure.
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return DeepReadError::chatDbMissing();
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(m_path);
    if (!db)
        return DeepReadError::sqliteOpen(
            db.error().message.isEmpty() ? QStringLiteral("unknown error") : db.error().message);
    SqliteResult<SqliteStatement> statement = db->prepare(kStatement);
    if (!statement)
        return DeepReadError::sqlitePrepare(statement.error().message);
    if (!statement->bindInt64(1, windowStart(windowDays, now)))
        return DeepReadError::sqlitePrepare(statement->lastError().message);

    QList<DeepReadRawMessage> messages;
    // A step that fails ends the reading quietly: the rows read so far stand.
    while (statement->step() == SqliteStatement::StepResult::Row) {
        DeepReadRawMessage m;
        m.chatID = statement->columnInt64(0);
        m.sentAt = AppleDate::toDateTime(statement->columnInt64(1));
        m.fromMe = statement->columnInt64(2) == 1;
        // A null text leaves the counts and flags at their defaults, but the message is still
        // appended with its chat, time and direction.
        if (const std::optional<QString> text = statement->columnText(3)) {
            const DeepReadStyleProbe::Shape shape = DeepReadStyleProbe::measure(*text);
            m.bodyChars = shape.chars;
            m.lowercaseStart = shape.lowercaseStart;
            m.endsPeriod = shape.endsPeriod;
            m.endsExclaim = shape.endsExclaim;
            m.endsQuestion = shape.endsQuestion;
            m.hasEmoji = shape.hasEmoji;
        }
        messages.append(m);
    }
    return messages;
}

DeepReadResult<DeepReadStats> DeepReadScanner::scan(
    int windowDays, const QDateTime &now, const LocalCalendar &calendar) const
{
    DeepReadResult<QList<DeepReadRawMessage>> messages = read(windowDays, now);
    if (!messages)
        return *messages.error;
    return DeepReadAggregator::aggregate(*messages.value, now, calendar, windowDays);
}

} // namespace zarvo
