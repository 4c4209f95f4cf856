/*
 * Runs one query to its end on a database that may be busy, passing rows to the caller as they
 * come. Each attempt prepares, binds and steps afresh.
 */
#include "core/SqliteRetryingRead.h"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

namespace zarvo::SqliteRetryingRead {

namespace {

constexpr std::chrono::milliseconds kBusyRetryDelays[]
    = { std::chrono::milliseconds(5), std::chrono::milliseconds(15), std::chrono::milliseconds(40) };

bool isBusy(const SqliteError &error)
{
    return error.primaryCode() == SQLITE_BUSY || error.primaryCode() == SQLITE_LOCKED;
}

std::string_view toView(const QByteArray &sql)
{
    return std::string_view(sql.constData(), std::size_t(sql.size()));
}

} // namespace

Outcome run(SqliteDatabase &db, const QByteArray &currentSql, const std::function<QByteArray()> &fallbackSql,
    const std::function<bool(SqliteStatement &)> &bind,
    const std::function<void(const SqliteStatement &)> &onRow, const std::function<void()> &onRestart)
{
    std::optional<QByteArray> fallback;
    for (std::size_t attempt = 0;; ++attempt) {
        // Three delays allow four attempts, with waits of at most 5 + 15 + 40 = 60 ms in all.
        const bool canRetry = attempt < std::size(kBusyRetryDelays);
        SqliteResult<SqliteStatement> statement = db.prepare(toView(fallback ? *fallback : currentSql));
        if (!statement && !isBusy(statement.error()) && !fallback) {
            // Kept across attempts, so fallbackSql is called at most once and later retries go
            // straight to its text.
            fallback = fallbackSql();
            statement = db.prepare(toView(*fallback));
        }
        if (!statement) {
            if (!isBusy(statement.error()))
                return Outcome::Unreadable;
            if (!canRetry)
                return Outcome::Partial;
            // No onRestart here: this attempt has delivered no rows, and an earlier one that did
            // was followed by its own onRestart.
            std::this_thread::sleep_for(kBusyRetryDelays[attempt]);
            continue;
        }
        if (bind && !bind(*statement))
            return Outcome::Unreadable;
        SqliteStatement::StepResult step;
        while ((step = statement->step()) == SqliteStatement::StepResult::Row)
            onRow(*statement);
        if (step == SqliteStatement::StepResult::Done)
            return Outcome::Complete;
        // A step error other than busy is not retried; the rows already passed to onRow stand as
        // the partial result.
        if (!isBusy(statement->lastError()) || !canRetry)
            return Outcome::Partial;
        std::this_thread::sleep_for(kBusyRetryDelays[attempt]);
        onRestart();
    }
}

} // namespace zarvo::SqliteRetryingRead
