#pragma once

#include "core/SqliteError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string_view>

namespace zarvo {

// One prepared statement, finalised when released. Parameters are bound by 1-based index or by
// name (":name", "@name", "$name" or "?NNN" as written in the statement); values never become
// part of the SQL text. Move-only. It may outlive its SqliteDatabase object: the connection
// itself closes once its last statement is finalised.
class SqliteStatement {
public:
    enum class StepResult { Row, Done, Error };
    enum class ColumnType { Integer, Float, Text, Blob, Null };

    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt *stmt)
        : m_stmt(stmt)
    {
    }
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    [[nodiscard]] bool isValid() const { return m_stmt != nullptr; }

    // Each gives false (see lastError()) when the index or name is unknown or SQLite refuses.
    [[nodiscard]] bool bindInt64(int index, qint64 value);
    [[nodiscard]] bool bindInt(int index, int value);
    [[nodiscard]] bool bindDouble(int index, double value);
    [[nodiscard]] bool bindText(int index, const QString &value); // SQLite keeps its own copy
    [[nodiscard]] bool bindBlob(int index, const QByteArray &value);
    [[nodiscard]] bool bindNull(int index);
    [[nodiscard]] bool bindInt64(std::string_view name, qint64 value);
    [[nodiscard]] bool bindInt(std::string_view name, int value);
    [[nodiscard]] bool bindDouble(std::string_view name, double value);
    [[nodiscard]] bool bindText(std::string_view name, const QString &value);
    [[nodiscard]] bool bindBlob(std::string_view name, const QByteArray &value);
    [[nodiscard]] bool bindNull(std::string_view name);
    // 1-based index of a named parameter, 0 when there is none.
    [[nodiscard]] int parameterIndex(std::string_view name) const;

    // Row: a row is ready for the column getters. Done: no more rows. Error: see lastError()
    // (a busy or locked database included); rows read before stay valid results.
    [[nodiscard]] StepResult step();
    // Back to before the first row; bindings are kept.
    bool reset();
    bool clearBindings();

    [[nodiscard]] int columnCount() const;
    // The ordinal of a result column by its name (ASCII case-insensitive), resolved once
    // before the loop. Nothing when the statement has no such column.
    [[nodiscard]] std::optional<int> columnIndex(std::string_view name) const;
    [[nodiscard]] QString columnName(int column) const;

    // The getters below are defined here, so that a reader's loop over many rows calls SQLite
    // directly.
    [[nodiscard]] ColumnType columnType(int column) const
    {
        switch (m_stmt ? sqlite3_column_type(m_stmt, column) : SQLITE_NULL) {
        case SQLITE_INTEGER:
            return ColumnType::Integer;
        case SQLITE_FLOAT:
            return ColumnType::Float;
        case SQLITE_TEXT:
            return ColumnType::Text;
        case SQLITE_BLOB:
            return ColumnType::Blob;
        default:
            return ColumnType::Null;
        }
    }
    [[nodiscard]] bool isNull(int column) const { return columnType(column) == ColumnType::Null; }
    // NULL reads as 0.
    [[nodiscard]] qint64 columnInt64(int column) const { return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0; }
    [[nodiscard]] int columnInt(int column) const { return m_stmt ? sqlite3_column_int(m_stmt, column) : 0; }
    [[nodiscard]] double columnDouble(int column) const { return m_stmt ? sqlite3_column_double(m_stmt, column) : 0; }
    // NULL gives nothing; otherwise UTF-8 up to the first NUL byte, ill-formed sequences
    // becoming U+FFFD.
    [[nodiscard]] std::optional<QString> columnText(int column) const;
    // NULL or zero bytes give nothing.
    [[nodiscard]] std::optional<QByteArray> columnBlob(int column) const;
    // The same bytes as columnText (before decoding: up to the first NUL) and columnBlob, left
    // where SQLite holds them: valid until the next step, reset or read of the same column in
    // another form. For readers that look at many rows and keep few.
    [[nodiscard]] std::optional<QByteArrayView> columnTextBytes(int column) const
    {
        // NULL gives no pointer (and so does running out of memory); empty text gives "".
        const auto *text = m_stmt ? reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)) : nullptr;
        if (!text)
            return std::nullopt;
        const auto size = std::size_t(sqlite3_column_bytes(m_stmt, column));
        const void *nul = std::memchr(text, 0, size);
        return QByteArrayView(text, nul ? static_cast<const char *>(nul) - text : qsizetype(size));
    }
    [[nodiscard]] std::optional<QByteArrayView> columnBlobBytes(int column) const;

    [[nodiscard]] const SqliteError &lastError() const { return m_error; }

private:
    bool checkBind(int rc, int index);
    void recordError(SqliteError::Operation op, int rc);

    sqlite3_stmt *m_stmt = nullptr;
    SqliteError m_error;
};

} // namespace zarvo
