/*
 * Finds the text inside a binary blob by scanning for byte markers, without parsing the archive
 * around it. `findText` locates the run and checks its length, `decodeUntrimmed` turns it into a
 * string, and `decode` trims the ends. Each step passes on "nothing" from the one before.
 */
#include "conversations/AttributedBodyDecoder.h"

#include <QChar>
#include <QList>
#include <QStringDecoder>
#include <string_view>

namespace zarvo {

namespace {

// Ordinary spaces belong to neither category, so trimming leaves them in place.
bool isControlOrFormat(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Little-endian unsigned integer of `width` bytes at `at`; the caller checked the bounds.
qint64 readLittleEndian(QByteArrayView bytes, qsizetype at, int width)
{
    quint64 value = 0;
    // Starts at the highest byte: 2C 01 becomes 0x012C, 300. The quint8 cast keeps bytes from 0x80
    // up from being sign-extended.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return qint64(value);
}

// Works on whole code points so that a surrogate pair is never split. A line break, a space, "Hi"
// and a tab give begin 1 and end 4, which keeps the space and "Hi".
QString trimControls(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codePoints.size();
    while (begin < end && isControlOrFormat(codePoints[begin]))
        ++begin;
    while (end > begin && isControlOrFormat(codePoints[end - 1]))
        --end;
    if (begin == 0 && end == codePoints.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()) + begin, end - begin);
}

} // namespace

std::optional<QString> AttributedBodyDecoder::decode(const std::optional<QByteArray> &blob)
{
    const std::optional<QString> text = decodeUntrimmed(blob);
    if (!text)
        return std::nullopt;
    return trimControls(*text);
}

std::optional<QString> AttributedBodyDecoder::decodeUntrimmed(const std::optional<QByteArray> &blob)
{
    if (!blob)
        return std::nullopt;
    const std::optional<QByteArrayView> run = findText(*blob);
    if (!run)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*run);
    // Must follow the conversion to QString above, as `decode` does its work only then. Being
    // stateless, the decoder does not hold back a sequence cut off at the end for a later call.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The result points into `bytes` and is valid only as long as the blob is.
std::optional<QByteArrayView> AttributedBodyDecoder::findText(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // std::string_view's search (a scan for the first byte, then a compare) costs a fraction of
    // QByteArrayView::indexOf on blobs this short, and a thread's reader runs it per message.
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    const std::size_t className = text.find("NSString");
    if (className == std::string_view::npos)
        return std::nullopt;
    const std::size_t found = text.find("\x01\x2b", className + 8);
    // The pair must be followed by at least the prefix byte.
    if (found == std::string_view::npos || qsizetype(found) + 2 >= bytes.size())
        return std::nullopt;
    const auto pair = qsizetype(found);

    qsizetype prefixAt = pair + 2;
    const quint8 prefix = quint8(bytes[prefixAt]);
    qint64 length = 0;
    qsizetype start = 0;
    if (prefix >= 0x01 && prefix <= 0x7F) {
        length = prefix;
        start = prefixAt + 1;
    } else if (prefix == 0x81 || prefix == 0x82) {
        const int width = prefix == 0x81 ? 2 : 4;
        // `prefixAt + width` is the index of the last length byte, so it must lie inside the blob
        // before the length is read.
        if (prefixAt + width >= bytes.size())
            return std::nullopt;
        length = readLittleEndian(bytes, prefixAt + 1, width);
        start = prefixAt + 1 + width;
    } else {
        return std::nullopt;
    }
    // `start` is at most the size here, so the subtraction cannot go negative, and a huge stored
    // length is refused without an overflowing sum.
    if (length <= 0 || length > bytes.size() - start)
        return std::nullopt;
    return bytes.sliced(start, length);
}

} // namespace zarvo
