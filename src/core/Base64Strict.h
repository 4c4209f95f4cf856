#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace zarvo {

// Standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding), read strictly: a text is accepted
// only when it is the one canonical encoding of its bytes. So the length is a multiple of 4,
// padding is exactly what the length needs, nothing outside the alphabet appears anywhere
// (no white space, no line breaks, no URL-safe "-" or "_"), and the unused low bits of the
// last character are zero. Callers that allow white space around the text trim it first.
namespace Base64Strict {

[[nodiscard]] std::optional<QByteArray> decode(QByteArrayView text);

// The canonical encoding, which decode() accepts.
[[nodiscard]] QByteArray encode(QByteArrayView bytes);

} // namespace Base64Strict
} // namespace zarvo
