#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Why a record could not be made from JSON: the path of the offending value inside the
// document ("attachments[1].sha256", empty for the document itself) and what was wrong.
struct DecodeError {
    QString keyPath;
    QString message;

    // "attachments[1].sha256: expected a string", or the message alone at the top level.
    QString describe() const
    {
        return keyPath.isEmpty() ? message : keyPath + QStringLiteral(": ") + message;
    }
};

// A decoded record, or the first error met. Decoding is all or nothing: there is never a
// partly filled value.
template <typename T> struct [[nodiscard]] DecodeResult {
    std::optional<T> value;
    std::optional<DecodeError> error;

    explicit operator bool() const { return value.has_value(); }
};

} // namespace zarvo
