#pragma once

#include "core/SqliteDatabase.h"

#include <QByteArray>
#include <functional>

namespace zarvo {

// One read of a database that another program writes while we read it (Messages, the WhatsApp
// service). The statement for the current schema is prepared first; only when that fails for a
// reason other than a busy database is the fallback statement (for an older schema) asked for
// and used from then on. A busy or locked database is retried a few times, briefly (the waits
// add up to well under a tenth of a second), and `onRestart` runs before each retry of a step so
// the caller drops the rows of the failed attempt; when it stays busy the read ends as partial,
// never as a silent truncation.
namespace SqliteRetryingRead {

enum class Outcome { Complete, Unreadable, Partial };

[[nodiscard]] Outcome run(SqliteDatabase &db, const QByteArray &currentSql,
    const std::function<QByteArray()> &fallbackSql, const std::function<bool(SqliteStatement &)> &bind,
    const std::function<void(const SqliteStatement &)> &onRow, const std::function<void()> &onRestart);

} // namespace SqliteRetryingRead
} // namespace zarvo
