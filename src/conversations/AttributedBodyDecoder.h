#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace zarvo {

// The plain text of a message.attributedBody blob (an archived attributed string). The text is
// the byte run right after the first 0x01 0x2B pair that follows the class name "NSString",
// preceded by its byte length: one byte 0x01..0x7F, or 0x81 plus two bytes, or 0x82 plus four
// bytes, little-endian. Any blob that does not hold a complete, valid UTF-8 text in that place
// (truncated, odd prefix, zero length) gives nothing; no input can read past the blob.
namespace AttributedBodyDecoder {

// The text trimmed of control and format characters (line breaks and tabs included) at both
// ends; may be the empty string when the text held only such characters.
[[nodiscard]] std::optional<QString> decode(const std::optional<QByteArray> &blob);

// The text exactly as the blob holds it, for readers that trim by rules of their own.
[[nodiscard]] std::optional<QString> decodeUntrimmed(const std::optional<QByteArray> &blob);

// The byte run that decodeUntrimmed decodes, undecoded and never empty, or nothing where it
// finds none. A run that is not valid UTF-8 still comes back here (decodeUntrimmed refuses it).
// For readers that look at the bytes before they decide to decode.
[[nodiscard]] std::optional<QByteArrayView> findText(QByteArrayView blob);

} // namespace AttributedBodyDecoder
} // namespace zarvo
