/*
 * Wraps one sqlite3_stmt for binding, stepping and reading columns. Binds by name resolve to an
 * index and run through the index overloads, whose result codes all meet in checkBind. Failed
 * binds and steps are kept in m_error, which a later success does not clear. An object without a
 * statement, default-constructed or moved from, answers with an error, zero or nothing instead of
 * passing null to SQLite.
 */
#include "core/SqliteStatement.h"

#include <cstring>
#include <sqlite3.h>
#include <string>

namespace zarvo {

namespace {

bool equalsAsciiNoCase(const char *a, std::string_view b)
{
    if (!a)
        return false;
    // `a` ends at its NUL and `b` at its size, so both ends must be checked: "ID" equals "id", but
    // against "idx" the walk stops at i = 2 while b.size() is 3.
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i >= b.size())
            return false;
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return i == b.size();
}

} // namespace

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The source is left without a statement, so only one object ever finalises it.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_error(std::move(other.m_error))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The statement held so far has to go before its pointer is overwritten; a leaked one
        // would also keep its connection open.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void SqliteStatement::recordError(SqliteError::Operation op, int rc)
{
    m_error.operation = op;
    // The connection remembers only its latest error, so this has to run right after the failing
    // call, before anything else uses the connection.
    sqlite3 *db = m_stmt ? sqlite3_db_handle(m_stmt) : nullptr;
    m_error.code = db ? sqlite3_extended_errcode(db) : rc;
    // If the connection shows no error although the call failed, the call's own code is kept, so a
    // recorded failure never reads as SQLITE_OK.
    if (m_error.code == SQLITE_OK)
        m_error.code = rc;
    m_error.message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

bool SqliteStatement::checkBind(int rc, int index)
{
    if (rc == SQLITE_OK)
        return true;
    // Parameters count from 1, and parameterIndex gives 0 for an unknown name. This is where the
    // named overloads report a misspelt name.
    if (index == 0) {
        m_error = { SqliteError::Operation::Bind, SQLITE_RANGE, QStringLiteral("no such parameter") };
        return false;
    }
    recordError(SqliteError::Operation::Bind, rc);
    return false;
}

int SqliteStatement::parameterIndex(std::string_view name) const
{
    if (!m_stmt)
        return 0;
    // SQLite wants a NUL-terminated name, which a string_view does not promise, hence the copy.
    return sqlite3_bind_parameter_index(m_stmt, std::string(name).c_str());
}

bool SqliteStatement::bindInt64(int index, qint64 value)
{
    return checkBind(m_stmt ? sqlite3_bind_int64(m_stmt, index, value) : SQLITE_MISUSE, index);
}
bool SqliteStatement::bindInt(int index, int value)
{
    return checkBind(m_stmt ? sqlite3_bind_int(m_stmt, index, value) : SQLITE_MISUSE, index);
}
bool SqliteStatement::bindDouble(int index, double value)
{
    return checkBind(m_stmt ? sqlite3_bind_double(m_stmt, index, value) : SQLITE_MISUSE, index);
}
bool SqliteStatement::bindText(int index, const QString &value)
{
    // The UTF-8 buffer dies with this call, so SQLITE_TRANSIENT is needed to make SQLite copy the
    // bytes before it returns.
    const QByteArray utf8 = value.toUtf8();
    return checkBind(m_stmt
            ? sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT)
            : SQLITE_MISUSE,
        index);
}
bool SqliteStatement::bindBlob(int index, const QByteArray &value)
{
    // A zero-length blob is still a blob, not NULL: give SQLite a non-null pointer.
    static const char empty = 0;
    const char *data = value.isEmpty() ? &empty : value.constData();
    return checkBind(
        m_stmt ? sqlite3_bind_blob(m_stmt, index, data, int(value.size()), SQLITE_TRANSIENT) : SQLITE_MISUSE,
        index);
}
bool SqliteStatement::bindNull(int index)
{
    return checkBind(m_stmt ? sqlite3_bind_null(m_stmt, index) : SQLITE_MISUSE, index);
}

bool SqliteStatement::bindInt64(std::string_view name, qint64 value)
{
    return bindInt64(parameterIndex(name), value);
}
bool SqliteStatement::bindInt(std::string_view name, int value)
{
    return bindInt(parameterIndex(name), value);
}
bool SqliteStatement::bindDouble(std::string_view name, double value)
{
    return bindDouble(parameterIndex(name), value);
}
bool SqliteStatement::bindText(std::string_view name, const QString &value)
{
    return bindText(parameterIndex(name), value);
}
bool SqliteStatement::bindBlob(std::string_view name, const QByteArray &value)
{
    return bindBlob(parameterIndex(name), value);
}
bool SqliteStatement::bindNull(std::string_view name)
{
    return bindNull(parameterIndex(name));
}

SqliteStatement::StepResult SqliteStatement::step()
{
    if (!m_stmt) {
        m_error = { SqliteError::Operation::Step, SQLITE_MISUSE, QStringLiteral("no statement") };
        return StepResult::Error;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return StepResult::Row;
    if (rc == SQLITE_DONE)
        return StepResult::Done;
    recordError(SqliteError::Operation::Step, rc);
    return StepResult::Error;
}

bool SqliteStatement::reset()
{
    // sqlite3_reset repeats the error of the last step, so false can stem from that step and not
    // from the rewinding. m_error is left as it was.
    return m_stmt && sqlite3_reset(m_stmt) == SQLITE_OK;
}
bool SqliteStatement::clearBindings()
{
    return m_stmt && sqlite3_clear_bindings(m_stmt) == SQLITE_OK;
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

std::optional<int> SqliteStatement::columnIndex(std::string_view name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        // The first match wins when two result columns share a name, as a join can produce.
        if (equalsAsciiNoCase(sqlite3_column_name(m_stmt, i), name))
            return i;
    }
    return std::nullopt;
}

QString SqliteStatement::columnName(int column) const
{
    const char *name = m_stmt ? sqlite3_column_name(m_stmt, column) : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

std::optional<QString> SqliteStatement::columnText(int column) const
{
    const std::optional<QByteArrayView> bytes = columnTextBytes(column);
    if (!bytes)
        return std::nullopt;
    // Decoding makes a copy, so the string outlives the row, unlike the view it is built from.
    return QString::fromUtf8(*bytes);
}

std::optional<QByteArray> SqliteStatement::columnBlob(int column) const
{
    const std::optional<QByteArrayView> bytes = columnBlobBytes(column);
    if (!bytes)
        return std::nullopt;
    // A deep copy, which stays valid after the next step.
    return bytes->toByteArray();
}

std::optional<QByteArrayView> SqliteStatement::columnBlobBytes(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const void *data = sqlite3_column_blob(m_stmt, column);
    // The size is asked for after the pointer, so that it describes the form just fetched;
    // fetching the blob may first convert the value.
    const int size = sqlite3_column_bytes(m_stmt, column);
    // SQLite gives no pointer for a zero-length blob, so a caller cannot tell it from NULL here;
    // columnType can.
    if (!data || size <= 0)
        return std::nullopt;
    return QByteArrayView(static_cast<const char *>(data), size);
}

} // namespace zarvo
