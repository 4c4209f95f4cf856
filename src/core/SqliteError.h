#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace zarvo {

// A failure reported by SQLite (or refused before SQLite was asked), with SQLite's extended
// result code and its message.
struct SqliteError {
    enum class Operation { Open, Prepare, Bind, Step, Query };

    Operation operation = Operation::Query;
    int code = 0; // extended result code; code & 0xff is the primary one
    QString message;

    int primaryCode() const { return code & 0xff; }
    // One sentence for the user.
    QString userMessage() const;
};

// Either a value or the SqliteError that prevented it.
template <typename T> class [[nodiscard]] SqliteResult {
public:
    SqliteResult(T value)
        : m_state(std::move(value))
    {
    }
    SqliteResult(SqliteError error)
        : m_state(std::move(error))
    {
    }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    T &value() { return std::get<T>(m_state); }
    const T &value() const { return std::get<T>(m_state); }
    T &operator*() { return value(); }
    T *operator->() { return &value(); }
    const SqliteError &error() const { return std::get<SqliteError>(m_state); }

private:
    std::variant<T, SqliteError> m_state;
};

} // namespace zarvo
