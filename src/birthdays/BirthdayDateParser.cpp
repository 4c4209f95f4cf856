/*
 * Reads a typed birthday in two steps: parse() lowercases the text and turns commas and dots into
 * blanks, then hands it to the word form if it holds a letter, else to the numeric form. Both
 * forms split the text into tokens, convert them with the strict number helpers and end in
 * validated(), the one place where a Parsed is filled. A form that fails is final; the other is
 * not tried.
 */
#include "birthdays/BirthdayDateParser.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <array>

namespace zarvo::BirthdayDateParser {

namespace {

const std::array<const char *, 12> kMonthNames { "January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December" };

// Maps lowercase names to 1...12, so callers must lowercase their tokens first, as parse() does.
// Each month is entered in full and by its first three letters ("june", "jun"); "sept" is the one
// extra spelling. The table is built on the first call and shared afterwards.
const QHash<QString, int> &monthLookup()
{
    static const QHash<QString, int> lookup = [] {
        QHash<QString, int> table;
        for (int i = 0; i < 12; ++i) {
            const QString name = QString::fromLatin1(kMonthNames[size_t(i)]).toLower();
            table.insert(name, i + 1);
            table.insert(name.left(3), i + 1);
        }
        table.insert(QStringLiteral("sept"), 9);
        return table;
    }();
    return lookup;
}

// Accepts ASCII digits only. Signs and blanks, which toInt() would let through, are refused here,
// and so is an empty text.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<int> plainNumber(const QString &text)
{
    if (!allDigits(text))
        return std::nullopt;
    bool ok = false;
    // A run of digits too long for an int leaves ok false and gives no result.
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Drops one English ordinal ending, then wants one or two digits: "14th" gives 14. The ending is
// not matched to the number, so "3th" gives 3 as well.
std::optional<int> dayNumber(QString token)
{
    for (const char *suffix : { "st", "nd", "rd", "th" }) {
        if (token.endsWith(QLatin1String(suffix))) {
            // A bare "th" is left whole and then fails as a number.
            if (token.size() > 2)
                token.chop(2);
            break;
        }
    }
    if (token.size() < 1 || token.size() > 2)
        return std::nullopt;
    return plainNumber(token);
}

std::optional<int> yearNumber(const QString &token, int currentYear)
{
    if (!allDigits(token))
        return std::nullopt;
    const std::optional<int> value = plainNumber(token);
    if (!value)
        return std::nullopt;
    if (token.size() == 4)
        return *value >= 1900 && *value <= currentYear ? value : std::nullopt;
    // Two digits fall in this century unless that would be in the future. With currentYear 2025,
    // "25" gives 2025 and "26" gives 1926.
    if (token.size() == 2)
        return 2000 + *value <= currentYear ? 2000 + *value : 1900 + *value;
    return std::nullopt;
}

std::optional<Parsed> validated(int month, int day, std::optional<int> year)
{
    if (month < 1 || month > 12 || day < 1)
        return std::nullopt;
    // 2024 stands in for a missing year because it is a leap year: February 29 passes without a
    // year but fails with 2023. April 30 passes and April 31 fails in any year.
    const QDate date(year.value_or(2024), month, day);
    if (!date.isValid() || date.month() != month || date.day() != day)
        return std::nullopt;
    return Parsed { month, day, year };
}

// Blanks always separate too, and empty pieces are dropped, so the double blank left by the comma
// in "june 14, 1990" does no harm.
QStringList pieces(QString text, const QString &separators)
{
    for (const QChar c : separators)
        text.replace(c, QLatin1Char(' '));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::optional<Parsed> parseWordForm(const QString &text, int currentYear)
{
    const QStringList tokens = pieces(text, QStringLiteral("-/"));
    if (tokens.size() != 2 && tokens.size() != 3)
        return std::nullopt;
    const QHash<QString, int> &lookup = monthLookup();
    int month = 0;
    QString dayToken;
    // The month may be the first or second token and the day is the other one: "june 14" and "14
    // june" agree. A year is read only from the third place, so "1990 june 14" fails when 1990 is
    // taken for the day.
    if (lookup.contains(tokens[0])) {
        month = lookup.value(tokens[0]);
        dayToken = tokens[1];
    } else if (lookup.contains(tokens[1])) {
        month = lookup.value(tokens[1]);
        dayToken = tokens[0];
    } else {
        return std::nullopt;
    }
    const std::optional<int> day = dayNumber(dayToken);
    if (!day)
        return std::nullopt;
    std::optional<int> year;
    if (tokens.size() == 3) {
        year = yearNumber(tokens[2], currentYear);
        // A third token that is no valid year rejects the whole text; it is not dropped to leave a
        // birthday without a year.
        if (!year)
            return std::nullopt;
    }
    return validated(month, *day, year);
}

std::optional<Parsed> parseNumericForm(const QString &text, int currentYear)
{
    const QStringList parts = pieces(text, QStringLiteral("/-"));
    for (const QString &part : parts)
        if (!allDigits(part))
            return std::nullopt;
    if (parts.size() == 3) {
        // A first part of four characters means year-month-day, as in "1990-06-14". Otherwise the
        // month leads: "6/14/90" gives June 14, 1990, while "14/6/90" fails on month 14.
        if (parts[0].size() == 4) {
            const std::optional<int> year = yearNumber(parts[0], currentYear);
            const std::optional<int> month = plainNumber(parts[1]);
            const std::optional<int> day = plainNumber(parts[2]);
            if (!year || !month || !day)
                return std::nullopt;
            return validated(*month, *day, year);
        }
        const std::optional<int> month = plainNumber(parts[0]);
        const std::optional<int> day = plainNumber(parts[1]);
        const std::optional<int> year = yearNumber(parts[2], currentYear);
        if (!year || !month || !day)
            return std::nullopt;
        return validated(*month, *day, year);
    }
    if (parts.size() == 2) {
        const std::optional<int> month = plainNumber(parts[0]);
        const std::optional<int> day = plainNumber(parts[1]);
        if (!month || !day)
            return std::nullopt;
        return validated(*month, *day, std::nullopt);
    }
    return std::nullopt;
}

} // namespace

QString Parsed::normalized() const
{
    if (year)
        return QString::asprintf("%04d-%02d-%02d", *year, month, day);
    return QString::asprintf("%02d-%02d", month, day);
}

QString Parsed::displayText() const
{
    // The index needs a month of 1...12, which validated() ensures for results of parse().
    QString text = QString::fromLatin1(kMonthNames[size_t(month - 1)]) + QLatin1Char(' ') + QString::number(day);
    if (year)
        text += QStringLiteral(", ") + QString::number(*year);
    return text;
}

std::optional<Parsed> parse(const QString &text, int currentYear)
{
    QString cleaned = text.toLower();
    cleaned.replace(QLatin1Char(','), QLatin1Char(' '));
    cleaned.replace(QLatin1Char('.'), QLatin1Char(' '));
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    // One letter anywhere picks the word form, so "6 14th" is refused for lack of a month name.
    for (const QChar c : cleaned)
        if (c.isLetter())
            return parseWordForm(cleaned, currentYear);
    return parseNumericForm(cleaned, currentYear);
}

} // namespace zarvo::BirthdayDateParser
