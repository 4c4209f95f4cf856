#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Why a deep read ended without insights. The first six kinds are the road's own; the last two
// carry what the model client reported.
struct DeepReadError {
    enum class Kind {
        SqliteOpen, // the Messages database refused to open; message: its text
        SqlitePrepare, // the statement was refused; message: the database's text
        ChatDbMissing,
        NoAPIKey,
        NotEnoughHistory,
        InvalidResponse,
        ApiError, // the vendor answered with a failure status; message: its text, shown as is
        Transport, // no reply, or the request timed out; message: the description
    };

    Kind kind = Kind::InvalidResponse;
    QString message;

    bool operator==(const DeepReadError &) const = default;

    static DeepReadError sqliteOpen(QString text) { return { Kind::SqliteOpen, std::move(text) }; }
    static DeepReadError sqlitePrepare(QString text) { return { Kind::SqlitePrepare, std::move(text) }; }
    static DeepReadError chatDbMissing() { return { Kind::ChatDbMissing, {} }; }
    static DeepReadError noAPIKey() { return { Kind::NoAPIKey, {} }; }
    static DeepReadError notEnoughHistory() { return { Kind::NotEnoughHistory, {} }; }
    static DeepReadError invalidResponse() { return { Kind::InvalidResponse, {} }; }
    static DeepReadError apiError(QString text) { return { Kind::ApiError, std::move(text) }; }
    static DeepReadError transport(QString text) { return { Kind::Transport, std::move(text) }; }

    // The text the panel shows.
    [[nodiscard]] QString userFacingText() const;
    // The kind's name and the text, for the analytics error category.
    [[nodiscard]] QString description() const;
};

// A value or the error that stopped it.
template <typename T> struct [[nodiscard]] DeepReadResult {
    std::optional<T> value;
    std::optional<DeepReadError> error;

    DeepReadResult(T v)
        : value(std::move(v))
    {
    }
    DeepReadResult(DeepReadError e)
        : error(std::move(e))
    {
    }
    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

} // namespace zarvo
