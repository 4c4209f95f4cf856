/*
 * Derives a badge's tint number and initials from a name, with no stored state, so the same name
 * gives the same badge each time.
 */
#include "labs/birthdays/BirthdayAvatarStyle.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <cstdint>
#include <limits>

namespace zarvo::BirthdayAvatarStyle {

int paletteIndex(const QString &name)
{
    // Unsigned arithmetic wraps by definition; the result is then read as the signed value.
    std::uint64_t h = 0;
    // Going through UTF-32 counts a character outside the basic plane once, not as two surrogates.
    // "Al" gives 65 * 31 + 108 = 2123, and 2123 % 3 = 2.
    for (const char32_t scalar : name.toStdU32String())
        h = h * 31u + std::uint64_t(scalar);
    const auto value = std::int64_t(h);
    // Negating this value would overflow a signed integer, which is undefined behaviour.
    if (value == std::numeric_limits<std::int64_t>::min())
        return 0;
    const std::int64_t magnitude = value < 0 ? -value : value;
    return int(magnitude % 3);
}

namespace {

QString firstGrapheme(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? word.left(end) : word.left(1);
}

} // namespace

QString initials(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        out += firstGrapheme(words[i]);
    // Upper-casing comes last and can lengthen the text, as "ß" becomes "SS".
    out = out.toUpper();
    return out.isEmpty() ? QStringLiteral("?") : out;
}

} // namespace zarvo::BirthdayAvatarStyle
