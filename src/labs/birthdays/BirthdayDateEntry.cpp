/*
 * Carries a typed birthday to the picker and back: the text is parsed for the hint line and for
 * the day the picker opens on, and the picked date is turned into text again.
 */
#include "labs/birthdays/BirthdayDateEntry.h"

#include "birthdays/BirthdayDateParser.h"

namespace zarvo::BirthdayDateEntry {

Interpretation interpretation(const QString &text, int currentYear)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const auto parsed = BirthdayDateParser::parse(trimmed, currentYear);
    if (!parsed)
        return { true, false, QStringLiteral("Try June 14, 6/14/90, or 1990-06-14."), {} };
    return { true, true, QStringLiteral("\u2192 ") + parsed->displayText(),
        QStringLiteral("Will save as ") + parsed->displayText() };
}

QDate prefillDate(int month, int day, std::optional<int> year, const QDate &today)
{
    // A given year is not swapped for a nearby one: 29 February 1990 does not exist, so the picker
    // opens on today.
    if (year) {
        const QDate date(*year, month, day);
        return date.isValid() && date.month() == month && date.day() == day ? date : today;
    }
    // With today 10 March 2026, 14 June skips 2026 as still ahead and gives 2025; 29 February
    // skips 2026 and 2025 as invalid and gives 2024.
    for (int candidate = today.year(); candidate > today.year() - 5; --candidate) {
        const QDate date(candidate, month, day);
        if (!date.isValid() || date.month() != month || date.day() != day)
            continue;
        if (date <= today)
            return date;
    }
    return today;
}

Prefill prefill(const QString &text, const QDate &today)
{
    const auto parsed = BirthdayDateParser::parse(text, today.year());
    if (!parsed)
        return { today, false };
    // The flag records whether the text held a year, because the date returned has one either way.
    return { prefillDate(parsed->month, parsed->day, parsed->year, today), parsed->year.has_value() };
}

QString writeBack(const QDate &picked, bool includeYear)
{
    if (!picked.isValid())
        return {};
    if (includeYear)
        return QString::asprintf("%04d-%02d-%02d", picked.year(), picked.month(), picked.day());
    return QString::asprintf("%02d-%02d", picked.month(), picked.day());
}

} // namespace zarvo::BirthdayDateEntry
