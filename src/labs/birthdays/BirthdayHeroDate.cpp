/*
 * Checks the text of a next occurrence once, in parseDay, and formats the resulting date for
 * display or for speech.
 */
#include "labs/birthdays/BirthdayHeroDate.h"

#include <QRegularExpression>

namespace zarvo::BirthdayHeroDate {

std::optional<QDate> parseDay(const QString &text)
{
    // The shape test turns away "2026-3-6"; "2026-02-30" passes it and is dropped by the validity
    // test below.
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<Parts> parts(const QString &nextOccurrence, const QLocale &locale)
{
    const std::optional<QDate> date = parseDay(nextOccurrence);
    if (!date)
        return std::nullopt;
    // The month follows the locale, while QString::number ignores it and keeps the digits ASCII.
    return Parts { locale.toUpper(locale.toString(*date, QStringLiteral("MMM"))), QString::number(date->day()) };
}

QString spoken(const QString &nextOccurrence, const QLocale &locale)
{
    const std::optional<QDate> date = parseDay(nextOccurrence);
    if (!date)
        return nextOccurrence;
    return locale.toString(*date, QStringLiteral("MMMM d"));
}

} // namespace zarvo::BirthdayHeroDate
