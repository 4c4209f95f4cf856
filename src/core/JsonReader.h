#pragma once

#include "core/RegularFile.h"

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// Limits applied before and while a JSON text is parsed.
struct JsonCaps {
    qint64 maxBytes = 16 * 1024 * 1024;
    // Deepest nesting of arrays and objects: a scalar is depth 0, [] and {} are 1, [[]] is 2.
    int maxDepth = 64;
    // The top level must be an object (most files of the application are).
    bool requireObject = false;
};

enum class JsonReadErrorKind {
    NotFound, // file variants: nothing at the path
    NotRegularFile, // file variants: a symbolic link, folder, FIFO, socket or device
    IoError, // file variants: could not open or read it
    TooLarge, // more bytes than maxBytes
    TooDeep, // nesting deeper than maxDepth
    SyntaxError, // not valid JSON (also invalid UTF-8 in a string, or trailing text)
    NotAnObject, // valid JSON, but the top level is not an object and one was required
};

struct JsonReadError {
    JsonReadErrorKind kind;
    // Byte offset (0-based) where the text stops being valid JSON; for SyntaxError.
    std::optional<std::size_t> byteOffset;
    QString message; // a sentence for the user

    // The bytes were read but are not an acceptable document: the file is damaged rather than
    // missing or unreadable, and is a candidate for being moved aside.
    bool isContentError() const
    {
        return kind == JsonReadErrorKind::TooLarge || kind == JsonReadErrorKind::TooDeep
            || kind == JsonReadErrorKind::SyntaxError || kind == JsonReadErrorKind::NotAnObject;
    }
};

template <typename Json> struct BasicJsonReadResult {
    std::optional<Json> value;
    std::optional<JsonReadError> error;

    explicit operator bool() const { return value.has_value(); }
};

using JsonReadResult = BasicJsonReadResult<nlohmann::json>;
using OrderedJsonReadResult = BasicJsonReadResult<nlohmann::ordered_json>;

// Strict, bounded JSON reading. The nesting depth is counted while parsing, so an over-deep
// document is refused as soon as its first too-deep bracket is seen, before a deeper tree
// exists. Nothing here throws.
namespace JsonReader {

[[nodiscard]] JsonReadResult parse(QByteArrayView bytes, const JsonCaps &caps = {});
// Keeps the keys of every object in the order of the text.
[[nodiscard]] OrderedJsonReadResult parseOrdered(QByteArrayView bytes, const JsonCaps &caps = {});

// Reads a regular file (see RegularFile::read) capped at caps.maxBytes, then parses it.
[[nodiscard]] JsonReadResult readJsonFile(const QString &path, const JsonCaps &caps = {});
[[nodiscard]] OrderedJsonReadResult readOrderedJsonFile(const QString &path, const JsonCaps &caps = {});

} // namespace JsonReader
} // namespace zarvo
