#pragma once

#include <QByteArray>
#include <QString>

namespace zarvo {

// Writes the archived attributed-string blob that Messages stores in message.attributedBody
// (the "streamtyped" archive form). The plain text sits right after the first 0x01 0x2B
// pair that follows the class name "NSString", preceded by its UTF-8 byte length in one of
// three forms: one byte below 0x80, 0x81 plus two bytes little-endian, or 0x82 plus four
// bytes little-endian.
class AttributedBodyWriter {
public:
    enum class LengthForm {
        Automatic, // the smallest form the archiver itself would pick
        OneByte, // the length byte itself; lengths up to 0x7F
        TwoBytes, // 0x81 then a 16-bit little-endian length; lengths up to 0xFFFF
        FourBytes, // 0x82 then a 32-bit little-endian length
    };

    // The whole blob for `text`. Throws std::invalid_argument when a forced form cannot
    // hold the text's byte length.
    static QByteArray encode(const QString &text, LengthForm form = LengthForm::Automatic);
    static QByteArray encodeUtf8(const QByteArray &utf8, LengthForm form = LengthForm::Automatic);

    // The archive's integer encoding of `length` in the given form (the bytes between the
    // 0x01 0x2B pair and the text).
    static QByteArray encodeLength(qint64 length, LengthForm form = LengthForm::Automatic);

    // Bytes that precede the length prefix (everything up to and including 0x01 0x2B).
    static QByteArray header();
};

} // namespace zarvo
