#pragma once

#include <QString>

namespace zarvo {

// The error of the texting style and of the key store: one case and its one payload.
struct VadivozArireError {
    enum class Kind {
        ChatDbMissing, // payload: the path looked for
        SqliteOpen, // payload: the database engine's message
        SqlitePrepare, // payload: the database engine's message
        InsufficientSample, // payload: the number of usable messages, in decimal
        WriteFailed, // payload: the underlying failure's text
    };

    Kind kind = Kind::WriteFailed;
    QString payload;

    bool operator==(const VadivozArireError &) const = default;

    static VadivozArireError writeFailed(QString text) { return { Kind::WriteFailed, std::move(text) }; }
};

} // namespace zarvo
