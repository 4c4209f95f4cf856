/*
 * Converts between bytes and base64 text, with a table built at compile time that maps each
 * character to its six-bit value. Decoding works in groups of four characters and drops everything
 * decoded so far as soon as one group is wrong.
 */
#include "core/Base64Strict.h"

#include <array>

namespace zarvo::Base64Strict {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kInvalid = -1;

constexpr std::array<int, 256> makeTable()
{
    std::array<int, 256> table {};
    for (int &entry : table)
        entry = kInvalid;
    // The position in the alphabet is the value. The cast keeps characters above 127 from becoming
    // negative indexes where char is signed.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kTable = makeTable();

int valueOf(char c)
{
    return kTable[static_cast<unsigned char>(c)];
}

} // namespace

std::optional<QByteArray> decode(QByteArrayView text)
{
    const qsizetype length = text.size();
    if (length % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    // A non-empty text has at least four characters here, so looking two back from the end stays
    // in range.
    if (length > 0 && text[length - 1] == '=')
        padding = (text[length - 2] == '=') ? 2 : 1;

    QByteArray out;
    out.reserve(length / 4 * 3);
    for (qsizetype i = 0; i < length; i += 4) {
        const bool last = (i + 4 == length);
        const qsizetype dataChars = last ? 4 - padding : 4;
        int values[4] = { 0, 0, 0, 0 };
        for (qsizetype j = 0; j < dataChars; ++j) {
            values[j] = valueOf(text[i + j]);
            if (values[j] == kInvalid)
                return std::nullopt; // also "=" anywhere but the padding
        }
        // "TWE=" has the values 19, 22 and 4, which make 0x4d6100 and so the two bytes "Ma".
        // "TWF=" ends in 5, whose low two bits are not zero, and is refused below.
        const quint32 group = (quint32(values[0]) << 18) | (quint32(values[1]) << 12)
            | (quint32(values[2]) << 6) | quint32(values[3]);
        out += char((group >> 16) & 0xff);
        if (dataChars >= 3)
            out += char((group >> 8) & 0xff);
        if (dataChars == 4)
            out += char(group & 0xff);
        // Bits that the padding leaves unused must be zero, so each byte string has exactly
        // one accepted encoding.
        if ((dataChars == 2 && (values[1] & 0x0f) != 0) || (dataChars == 3 && (values[2] & 0x03) != 0))
            return std::nullopt;
    }
    return out;
}

QByteArray encode(QByteArrayView bytes)
{
    return QByteArray(bytes.data(), bytes.size()).toBase64();
}

} // namespace zarvo::Base64Strict
