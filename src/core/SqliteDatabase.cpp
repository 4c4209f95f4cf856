/*
 * Opens read-only SQLite connections and runs small queries on them, handing failures back as
 * values. The query helpers all go through prepare, which accepts exactly one statement and
 * returns it in an owner that finalises it. An optional process-wide check, made of a handler, a
 * flag and a per-thread counter, refuses opens on the GUI thread before the path is even looked
 * at.
 */
#include "core/SqliteDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <atomic>

#include <sqlite3.h>

namespace zarvo {

QString SqliteError::userMessage() const
{
    switch (operation) {
    case Operation::Open:
        return QStringLiteral("The database could not be opened (%1).").arg(message);
    default:
        return QStringLiteral("The database could not be read (%1).").arg(message);
    }
}

namespace {

SqliteDatabase::GuiThreadOpenHandler &guiThreadOpenHandler()
{
    // Constructed at first use, so it exists even for a caller that runs during static
    // initialisation.
    static SqliteDatabase::GuiThreadOpenHandler handler;
    return handler;
}

// Mirrors whether a handler is set, so worker threads can test the check without touching the
// std::function, which has no lock of its own.
std::atomic<bool> guiThreadOpenCheck { false };
// A count rather than a flag, so the end of an inner allowance leaves the outer one in force: two
// nested ones give 2, then 1, and the check applies again at 0.
thread_local int guiThreadOpenAllowances = 0;

bool onGuiThread()
{
    // Without an application object no thread counts as the GUI thread.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void SqliteDatabase::setGuiThreadOpenHandler(GuiThreadOpenHandler handler)
{
    guiThreadOpenCheck.store(bool(handler));
    guiThreadOpenHandler() = std::move(handler);
}

bool SqliteDatabase::isGuiThreadOpenCheckOn()
{
    return guiThreadOpenCheck.load();
}

SqliteDatabase::GuiThreadOpenAllowance::GuiThreadOpenAllowance()
{
    ++guiThreadOpenAllowances;
}

SqliteDatabase::GuiThreadOpenAllowance::~GuiThreadOpenAllowance()
{
    --guiThreadOpenAllowances;
}

SqliteResult<SqliteDatabase> SqliteDatabase::openReadOnly(const QString &path)
{
    return openReadOnly(path, OpenOptions {});
}

SqliteResult<SqliteDatabase> SqliteDatabase::openReadOnly(const QString &path, OpenOptions options)
{
    if (guiThreadOpenCheck.load() && guiThreadOpenAllowances == 0 && onGuiThread()) {
        // Only the GUI thread reaches the handler, so it is never called concurrently.
        if (const GuiThreadOpenHandler &handler = guiThreadOpenHandler())
            handler(path);
        return SqliteError { SqliteError::Operation::Open, SQLITE_MISUSE,
            QStringLiteral("database opened on the GUI thread") };
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return SqliteError { SqliteError::Operation::Open, SQLITE_CANTOPEN,
            QStringLiteral("no database file") };
    // An absolute path is never taken for a "file:" URI, whatever SQLite was built with.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db,
        SQLITE_OPEN_READONLY | (options.serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX), nullptr);
    // A failed open usually still yields a handle, which carries the detailed error and has to be
    // closed. The error is copied out first, because its message belongs to the handle. With no
    // handle, rc is all there is to report.
    if (rc != SQLITE_OK) {
        SqliteError error { SqliteError::Operation::Open, db ? sqlite3_extended_errcode(db) : rc,
            QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) };
        sqlite3_close_v2(db);
        return error;
    }
    // Later calls then return extended codes, so a test for a busy database has to compare
    // primaryCode(): SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, int(options.busyTimeout.count()));
    return SqliteDatabase(db);
}

// The source is left closed: its prepare then reports "database is closed" and its destructor has
// nothing to release.
SqliteDatabase::SqliteDatabase(SqliteDatabase &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
{
}

SqliteDatabase &SqliteDatabase::operator=(SqliteDatabase &&other) noexcept
{
    if (this != &other) {
        sqlite3_close_v2(m_db);
        m_db = std::exchange(other.m_db, nullptr);
    }
    return *this;
}

SqliteDatabase::~SqliteDatabase()
{
    // close_v2: a statement still alive keeps the connection until it is finalised.
    sqlite3_close_v2(m_db);
}

SqliteError SqliteDatabase::lastError(SqliteError::Operation op) const
{
    if (!m_db)
        return { op, SQLITE_MISUSE, QStringLiteral("database is closed") };
    return { op, sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)) };
}

SqliteResult<SqliteStatement> SqliteDatabase::prepare(std::string_view sql)
{
    if (!m_db)
        return lastError(SqliteError::Operation::Prepare);
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.data(), int(sql.size()), &stmt, &tail);
    SqliteStatement owned(stmt); // finalised on every path below
    if (rc != SQLITE_OK)
        return lastError(SqliteError::Operation::Prepare);
    // Text holding only blanks or comments prepares without an error but yields no statement.
    if (!stmt)
        return SqliteError { SqliteError::Operation::Prepare, SQLITE_MISUSE,
            QStringLiteral("empty statement") };
    // `tail` points just past the first statement. For "BEGIN; " only a blank is left and the text
    // passes; for "BEGIN; COMMIT" the loop reaches the C and refuses it. A comment after the
    // statement is refused as well.
    for (const char *p = tail; p && p < sql.data() + sql.size(); ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';')
            return SqliteError { SqliteError::Operation::Prepare, SQLITE_MISUSE,
                QStringLiteral("more than one statement") };
    }
    return owned;
}

bool SqliteDatabase::execute(std::string_view sql)
{
    SqliteResult<SqliteStatement> statement = prepare(sql);
    // Done is required of the first step, so a statement that returns a row counts as failed
    // although it ran.
    return statement && statement->step() == SqliteStatement::StepResult::Done;
}

std::optional<qint64> SqliteDatabase::singleInt64(std::string_view sql)
{
    SqliteResult<SqliteStatement> statement = prepare(sql);
    if (!statement || statement->step() != SqliteStatement::StepResult::Row)
        return std::nullopt;
    return statement->columnInt64(0);
}

bool SqliteDatabase::isPlainIdentifier(const QString &name)
{
    // `\z` matches only at the very end, whereas `$` would also accept a newline after the name.
    // One leading character plus up to 127 more makes 128 the longest name accepted.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}\\z"));
    return pattern.match(name).hasMatch();
}

bool SqliteDatabase::tableExists(const QString &table)
{
    if (!isPlainIdentifier(table))
        return false;
    // Only real tables count, so a view gives false, and so does a query that fails.
    auto stmt = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!stmt || !stmt->bindText(1, table))
        return false;
    return stmt->step() == SqliteStatement::StepResult::Row;
}

std::optional<QStringList> SqliteDatabase::tableColumns(const QString &table)
{
    if (!isPlainIdentifier(table))
        return std::nullopt;
    // The table name is a bound value of the table-valued pragma, never part of the SQL text.
    auto stmt = prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    if (!stmt || !stmt->bindText(1, table))
        return std::nullopt;
    QStringList names;
    SqliteStatement::StepResult r;
    while ((r = stmt->step()) == SqliteStatement::StepResult::Row)
        names << stmt->columnText(0).value_or(QString());
    if (r == SqliteStatement::StepResult::Error || names.isEmpty())
        return std::nullopt;
    return names;
}

bool SqliteDatabase::tableHasColumn(const QString &table, const QString &column)
{
    if (!isPlainIdentifier(column))
        return false;
    // False therefore also covers a table that is missing or could not be read.
    const std::optional<QStringList> names = tableColumns(table);
    return names && names->contains(column, Qt::CaseInsensitive);
}

} // namespace zarvo
