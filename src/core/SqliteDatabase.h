#pragma once

#include "core/SqliteError.h"
#include "core/SqliteStatement.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

struct sqlite3;

namespace zarvo {

// A read-only SQLite connection. Opened with SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX (or
// SQLITE_OPEN_NOMUTEX, see OpenOptions) on a plain path (never a URI, never immutable), so a database in WAL mode is read with the data
// still in its -wal file. The file is never created. Closed when released, after its last
// statement is finalised. Move-only.
class SqliteDatabase {
public:
    struct OpenOptions {
        // 0: a busy database fails at once instead of waiting for the writer.
        std::chrono::milliseconds busyTimeout { 0 };
        // False: SQLite's own lock around every call on the connection is left out, which
        // costs about a third of a plain pass over a table's rows. Only for a connection its
        // owner never uses (nor any of its statements) on two threads at once.
        bool serialized = true;
    };

    static SqliteResult<SqliteDatabase> openReadOnly(const QString &path);
    static SqliteResult<SqliteDatabase> openReadOnly(const QString &path, OpenOptions options);

    // The check that keeps database reads off the GUI thread (the thread of the
    // QCoreApplication). While a handler is set, every open there fails with an open error and
    // the handler is told the path; views and controllers read through loaders on worker
    // threads instead. Tests and benchmarks set one; the application does not. Set it before
    // any worker thread opens a database.
    using GuiThreadOpenHandler = std::function<void(const QString &path)>;
    static void setGuiThreadOpenHandler(GuiThreadOpenHandler handler);
    [[nodiscard]] static bool isGuiThreadOpenCheckOn();

    // Lifts the check on this thread while it lives: for tests of the blocking readers
    // themselves, which call them where a worker would. Nests.
    class GuiThreadOpenAllowance {
    public:
        GuiThreadOpenAllowance();
        ~GuiThreadOpenAllowance();
        GuiThreadOpenAllowance(const GuiThreadOpenAllowance &) = delete;
        GuiThreadOpenAllowance &operator=(const GuiThreadOpenAllowance &) = delete;
    };

    SqliteDatabase(SqliteDatabase &&other) noexcept;
    SqliteDatabase &operator=(SqliteDatabase &&other) noexcept;
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;
    ~SqliteDatabase();

    // Prepares one statement (the text whole; a trailing second statement is refused).
    SqliteResult<SqliteStatement> prepare(std::string_view sql);
    // Runs one statement that returns no rows (BEGIN, COMMIT); false when it fails.
    [[nodiscard]] bool execute(std::string_view sql);
    // The first column of the statement's first row as an integer (NULL reads 0), or nothing
    // when the statement fails or returns no row.
    [[nodiscard]] std::optional<qint64> singleInt64(std::string_view sql);

    [[nodiscard]] bool tableExists(const QString &table);
    // The table's column names in order, or nothing when the table is missing or unreadable.
    [[nodiscard]] std::optional<QStringList> tableColumns(const QString &table);
    // For readers that must tolerate older schemas. ASCII case-insensitive, as SQLite is.
    [[nodiscard]] bool tableHasColumn(const QString &table, const QString &column);

    // Letters, digits and "_", not starting with a digit: the only identifiers this code ever
    // accepts from a caller.
    [[nodiscard]] static bool isPlainIdentifier(const QString &name);

    [[nodiscard]] SqliteError lastError(SqliteError::Operation op = SqliteError::Operation::Query) const;

private:
    explicit SqliteDatabase(sqlite3 *db)
        : m_db(db)
    {
    }
    sqlite3 *m_db = nullptr;
};

} // namespace zarvo
