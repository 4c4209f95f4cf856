/*
 * Groups the names of pinned, unmuted rows by day for one month and supplies the title and cell
 * counts for drawing that month as a grid. The functions share no state; the caller passes the
 * month to each.
 */
#include "labs/birthdays/BirthdayCalendar.h"

#include <QDate>
#include <optional>

namespace zarvo::BirthdayCalendar {

namespace {

std::optional<int> wholeNumber(QString piece)
{
    // One plus is dropped here, so "+3" reads as 3 while "++3" fails the digit test below; toInt
    // alone would accept the second sign.
    if (piece.startsWith(QLatin1Char('+')))
        piece.remove(0, 1);
    if (piece.isEmpty())
        return std::nullopt;
    for (const QChar c : piece)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int value = piece.toInt(&ok);
    // A run of digits too long for an int passes the digit test but leaves ok false.
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QMap<int, QStringList> birthdaysByDay(const QList<UpcomingBirthday> &rows, int month)
{
    QMap<int, QStringList> byDay;
    for (const UpcomingBirthday &row : rows) {
        if (!row.pinned || row.muted)
            continue;
        const QStringList pieces = row.birthday.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (pieces.size() != 2 && pieces.size() != 3)
            continue;
        // The month's index: 0 for "03-14", 1 for "1990-03-14". The year piece is not examined.
        const qsizetype first = pieces.size() == 2 ? 0 : 1;
        const std::optional<int> m = wholeNumber(pieces[first]);
        const std::optional<int> d = wholeNumber(pieces[first + 1]);
        if (!m || !d || *m != month)
            continue;
        // The index operator creates the list on first use, so a day without names has no key.
        byDay[*d].append(row.name);
    }
    return byDay;
}

QString firstName(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? name : words.first();
}

QString monthTitle(const QDate &month, const QLocale &locale)
{
    // Qt's date patterns have no stand-alone month ("LLLL"): the name comes from the locale.
    return locale.standaloneMonthName(month.month(), QLocale::LongFormat) + u' ' + locale.toString(month, u"yyyy");
}

int leadingBlanks(int year, int month)
{
    // Qt counts Monday 1 to Sunday 7; a Sunday-first grid has Sunday in column 0.
    return QDate(year, month, 1).dayOfWeek() % 7;
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

} // namespace zarvo::BirthdayCalendar
