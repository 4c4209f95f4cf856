#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Why a scan, a cache load or a request to the model gave no result.
struct DontGhostError {
    enum class Kind {
        SqliteOpen, // a database exists but cannot be opened: detail
        SqlitePrepare, // a read could not be prepared or finished: detail
        ChatDbMissing,
        NoAPIKey,
        NoStyleGuide,
        InvalidResponse, // the model's reply, or the vendor's body, cannot be read
        APIError, // the vendor answered outside 2xx: message shown as it is
        Transport, // the request found no answer (time-out, connection): message shown as it is
    };

    Kind kind = Kind::InvalidResponse;
    QString detail;

    bool operator==(const DontGhostError &) const = default;

    static DontGhostError sqliteOpen(QString detail) { return { Kind::SqliteOpen, std::move(detail) }; }
    static DontGhostError sqlitePrepare(QString detail) { return { Kind::SqlitePrepare, std::move(detail) }; }
    static DontGhostError chatDbMissing() { return { Kind::ChatDbMissing, {} }; }
    static DontGhostError invalidResponse() { return { Kind::InvalidResponse, {} }; }
    static DontGhostError apiError(QString message) { return { Kind::APIError, std::move(message) }; }
    static DontGhostError transport(QString message) { return { Kind::Transport, std::move(message) }; }

    // The text of a failed status.
    [[nodiscard]] QString userFacingText() const;
    // The name logged as the error's type.
    [[nodiscard]] QString typeName() const;
};

// A value, or the error that stopped it.
template <typename T> struct [[nodiscard]] DontGhostResult {
    std::optional<T> value;
    std::optional<DontGhostError> error;

    DontGhostResult(T v)
        : value(std::move(v))
    {
    }
    DontGhostResult(DontGhostError e)
        : error(std::move(e))
    {
    }
    explicit operator bool() const { return value.has_value(); }
};

} // namespace zarvo
