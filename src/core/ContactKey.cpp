/*
 * Reduces the different ways of writing a person's handle to one comparable key. The handle is
 * trimmed, sorted by its suffix or "@", and then either lower-cased or cut down to its last number
 * characters.
 */
#include "core/ContactKey.h"

#include <QList>

namespace zarvo::ContactKey {
namespace {

// Counts code points rather than UTF-16 units, so a number character outside the basic plane is
// not split in half.
QString lastCodePoints(const QString &text, int count)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t *>(points.constData() + points.size() - count), count);
}

} // namespace

QString numberCharacters(QStringView text)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        if (QChar::isNumber(char32_t(c)))
            out += QStringView(QChar::fromUcs4(char32_t(c)));
    }
    return out;
}

bool isWhatsAppGroup(const QString &trimmed)
{
    return trimmed.endsWith(QLatin1String(kWhatsAppGroupSuffix));
}

bool isWhatsAppUser(const QString &trimmed)
{
    return trimmed.endsWith(QLatin1String(kWhatsAppUserSuffix));
}

QStringView beforeFirstAt(const QString &trimmed)
{
    return QStringView(trimmed).left(trimmed.indexOf(QLatin1Char('@')));
}

std::optional<QString> canonical(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    // Groups must be ruled out first: their ids contain "@" and would otherwise be lower-cased
    // like an address.
    if (trimmed.isEmpty() || isWhatsAppGroup(trimmed))
        return std::nullopt;
    QString numbers;
    if (isWhatsAppUser(trimmed))
        numbers = numberCharacters(beforeFirstAt(trimmed));
    else if (trimmed.contains(QLatin1Char('@')))
        return trimmed.toLower();
    else
        numbers = numberCharacters(trimmed);
    if (numbers.isEmpty())
        return std::nullopt;
    // Keeping the last ten drops most prefixes: "+44 1234567890" and "01234567890" both give
    // "1234567890".
    return lastCodePoints(numbers, 10);
}

} // namespace zarvo::ContactKey
