#include "conversations/AttributedBodyDecoder.h"

#include <QChar>
#include <QList>
#include <QStringDecoder>

namespace zarvo {

namespace {

bool isControlOrFormat(char32_t codePoint)
{
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Little-endian unsigned integer of `width` bytes at `at`; the caller checked the bounds.
qint64 readLittleEndian(const QByteArray &bytes, qsizetype at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return qint64(value);
}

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
    if (!blob || blob->isEmpty())
        return std::nullopt;
    const QByteArray &bytes = *blob;
    const qsizetype className = bytes.indexOf(QByteArrayLiteral("NSString"));
    if (className < 0)
        return std::nullopt;
    const qsizetype pair = bytes.indexOf(QByteArrayLiteral("\x01\x2b"), className + 8);
    // The pair must be followed by at least the prefix byte.
    if (pair < 0 || pair + 2 >= bytes.size())
        return std::nullopt;

    qsizetype prefixAt = pair + 2;
    const quint8 prefix = quint8(bytes[prefixAt]);
    qint64 length = 0;
    qsizetype start = 0;
    if (prefix >= 0x01 && prefix <= 0x7F) {
        length = prefix;
        start = prefixAt + 1;
    } else if (prefix == 0x81 || prefix == 0x82) {
        const int width = prefix == 0x81 ? 2 : 4;
        if (prefixAt + width >= bytes.size())
            return std::nullopt;
        length = readLittleEndian(bytes, prefixAt + 1, width);
        start = prefixAt + 1 + width;
    } else {
        return std::nullopt;
    }
    if (length <= 0 || length > bytes.size() - start)
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(start, length));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace zarvo
