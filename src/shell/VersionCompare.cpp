/*
 * Compares versions by turning each into a list of integers and finding the first position that
 * differs. components() splits at the dots and pieceValue() reduces each piece to a number. For
 * 1.10 and 1.9 the lists are 1, 10 and 1, 9, so order() returns descending.
 */
#include "shell/VersionCompare.h"

#include <QChar>
#include <limits>

namespace zarvo::VersionCompare {

namespace {

// Digits on both sides of other characters are joined: "2-beta3" gives 23.
qint64 pieceValue(const QString &piece)
{
    bool kept = false;
    bool onlyAsciiDigits = true;
    qint64 value = 0;
    bool overflow = false;
    // Works on whole code points, so a number outside the 16-bit range is seen as one character,
    // not two surrogates.
    for (char32_t c : piece.toUcs4()) {
        if (!QChar::isNumber(c))
            continue;
        kept = true;
        if (c < U'0' || c > U'9') {
            onlyAsciiDigits = false;
            continue;
        }
        const qint64 digit = qint64(c - U'0');
        // Tested before multiplying, since signed overflow is undefined. With value
        // 922337203685477580, a digit of 7 still fits and 8 does not.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    if (!kept || !onlyAsciiDigits || overflow)
        return 0;
    return value;
}

} // namespace

QList<qint64> components(const QString &version)
{
    QList<qint64> out;
    // Only empty pieces are dropped: "1..3" gives 1, 3, while "1.beta.3" keeps its place and gives
    // 1, 0, 3.
    for (const QString &piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        out.append(pieceValue(piece));
    return out;
}

Order order(const QString &a, const QString &b)
{
    const QList<qint64> left = components(a);
    const QList<qint64> right = components(b);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l < r)
            return Order::ascending;
        if (l > r)
            return Order::descending;
    }
    return Order::same;
}

} // namespace zarvo::VersionCompare
