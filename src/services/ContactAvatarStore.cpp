#include "services/ContactAvatarStore.h"

namespace zarvo {

namespace {

// The characters of the text that are numbers, by code point, in order.
QString numberCharacters(QStringView text)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        if (QChar::isNumber(char32_t(c)))
            out += QStringView(QChar::fromUcs4(char32_t(c)));
    }
    return out;
}

QString lastCodePoints(const QString &text, int count)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t *>(points.constData() + points.size() - count), count);
}

bool isWhatsAppGroup(const QString &trimmed)
{
    return trimmed.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppGroupSuffix));
}

bool isWhatsAppUser(const QString &trimmed)
{
    return trimmed.endsWith(QLatin1String(ContactAvatarStore::kWhatsAppUserSuffix));
}

QStringView beforeFirstAt(const QString &trimmed)
{
    return QStringView(trimmed).left(trimmed.indexOf(QLatin1Char('@')));
}

} // namespace

std::optional<QString> ContactAvatarStore::canonicalKey(const QString &handle)
{
    const QString trimmed = handle.trimmed();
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
    return lastCodePoints(numbers, 10);
}

std::optional<ContactPredicate> ContactAvatarStore::predicate(const QString &handle)
{
    const QString trimmed = handle.trimmed();
    if (trimmed.isEmpty() || isWhatsAppGroup(trimmed))
        return std::nullopt;
    if (isWhatsAppUser(trimmed)) {
        const QString numbers = numberCharacters(beforeFirstAt(trimmed));
        if (numbers.isEmpty())
            return std::nullopt;
        return ContactPredicate::phoneNumber(QLatin1Char('+') + numbers);
    }
    if (trimmed.contains(QLatin1Char('@')))
        return ContactPredicate::emailAddress(trimmed);
    if (numberCharacters(trimmed).isEmpty())
        return std::nullopt;
    return ContactPredicate::phoneNumber(trimmed);
}

} // namespace zarvo
