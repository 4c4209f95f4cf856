/*
 * Builds archived attributed-string blobs byte by byte, for tests that need message bodies.
 * encode() turns the text into UTF-8 and hands it to encodeUtf8(), which joins the fixed header,
 * the length, the text and the attribute run. encodeLength() serves both the text's byte count and
 * the run's range.
 */
#include "support/AttributedBodyWriter.h"

#include <stdexcept>

namespace zarvo {

namespace {

// Lowest byte first: 300 (0x012C) in two bytes becomes 2C 01. Higher bits are dropped silently, so
// callers check the range beforehand.
void appendLittleEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The explicit size keeps the zero bytes inside the archive literals; reading them as C strings
// would stop at the first one.
QByteArray bytes(const char *data, int size)
{
    return QByteArray(data, size);
}

} // namespace

QByteArray AttributedBodyWriter::header()
{
    static const char kHeader[] = "\x04\x0bstreamtyped\x81\xe8\x03\x84\x01\x40\x84\x84\x84\x12"
                                  "NSAttributedString\x00\x84\x84\x08NSObject\x00\x85\x92\x84\x84\x84\x08"
                                  "NSString\x01\x94\x84\x01\x2b";
    // Minus one leaves out the terminator that the compiler adds to the literal.
    return bytes(kHeader, int(sizeof(kHeader)) - 1);
}

QByteArray AttributedBodyWriter::encodeLength(qint64 length, LengthForm form)
{
    // Must precede the choice of form, where a negative value would count as below 0x80.
    if (length < 0)
        throw std::invalid_argument("negative length");
    // Two bytes are chosen just below 0x8000 although that form holds up to 0xFFFF: 40000 takes
    // four bytes here, but a forced TwoBytes accepts it.
    if (form == LengthForm::Automatic)
        form = length < 0x80  ? LengthForm::OneByte
            : length < 0x8000 ? LengthForm::TwoBytes
                              : LengthForm::FourBytes;

    QByteArray out;
    switch (form) {
    case LengthForm::OneByte:
        if (length > 0x7F)
            throw std::invalid_argument("length does not fit the one-byte form");
        out.append(char(length));
        break;
    case LengthForm::TwoBytes:
        if (length > 0xFFFF)
            throw std::invalid_argument("length does not fit the two-byte form");
        out.append(char(0x81));
        appendLittleEndian(out, quint64(length), 2);
        break;
    case LengthForm::FourBytes:
        if (length > 0xFFFFFFFFLL)
            throw std::invalid_argument("length does not fit the four-byte form");
        out.append(char(0x82));
        appendLittleEndian(out, quint64(length), 4);
        break;
    // Not reached, since Automatic was replaced by a concrete form above.
    case LengthForm::Automatic:
        break;
    }
    return out;
}

QByteArray AttributedBodyWriter::encodeUtf8(const QByteArray &utf8, LengthForm form)
{
    QByteArray out = header();
    out += encodeLength(utf8.size(), form);
    out += utf8;

    // The attribute run that the archiver writes after the string: one range covering the
    // whole text (in UTF-16 units) tagged with message part 0.
    const qint64 utf16Length = QString::fromUtf8(utf8).size();
    static const char kRangeStart[] = "\x86\x84\x02iI\x01";
    out += bytes(kRangeStart, int(sizeof(kRangeStart)) - 1);
    // Counted in UTF-16 units, unlike the byte count before the text: "é" is 2 there and 1 here. A
    // forced form does not apply to this length.
    out += encodeLength(utf16Length);
    static const char kTail[]
        = "\x92\x84\x84\x84\x0cNSDictionary\x00\x94\x84\x01i\x01\x92\x84\x96\x96\x1d"
          "__kIMMessagePartAttributeName\x86\x92\x84\x84\x84\x08NSNumber\x00\x84\x84\x07"
          "NSValue\x00\x94\x84\x01*\x84\x9b\x9b\x00\x86\x86\x86";
    out += bytes(kTail, int(sizeof(kTail)) - 1);
    return out;
}

QByteArray AttributedBodyWriter::encode(const QString &text, LengthForm form)
{
    return encodeUtf8(text.toUtf8(), form);
}

} // namespace zarvo
