#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace zarvo {

// Why a step of the report pipeline stopped, with the sentence the user sees. Besides the
// pipeline's own cases it carries the vendor's error text (`api`) and any other failure's
// description (`other`), so one value reaches the status line.
struct EQError {
    enum class Kind {
        SqliteOpen, // message: the database's own
        SqlitePrepare, // message: the database's own
        ChatDbMissing,
        NoAPIKey,
        NoPerson,
        NoMessages,
        InvalidResponse,
        Api, // message: the vendor's error text, or the call's fallback
        Other, // message: the failure's own description
    };

    Kind kind = Kind::InvalidResponse;
    QString message;

    bool operator==(const EQError &) const = default;

    static EQError sqliteOpen(QString m) { return { Kind::SqliteOpen, std::move(m) }; }
    static EQError sqlitePrepare(QString m) { return { Kind::SqlitePrepare, std::move(m) }; }
    static EQError chatDbMissing() { return { Kind::ChatDbMissing, {} }; }
    static EQError noAPIKey() { return { Kind::NoAPIKey, {} }; }
    static EQError noPerson() { return { Kind::NoPerson, {} }; }
    static EQError noMessages() { return { Kind::NoMessages, {} }; }
    static EQError invalidResponse() { return { Kind::InvalidResponse, {} }; }
    static EQError api(QString m) { return { Kind::Api, std::move(m) }; }
    static EQError other(QString m) { return { Kind::Other, std::move(m) }; }

    [[nodiscard]] QString userFacingText() const;
};

// A value or the error that stopped it.
template <typename T> struct [[nodiscard]] EQResult {
    std::optional<T> value;
    std::optional<EQError> error;

    EQResult(T v)
        : value(std::move(v))
    {
    }
    EQResult(EQError e)
        : error(std::move(e))
    {
    }
    explicit operator bool() const { return value.has_value(); }
};

} // namespace zarvo
