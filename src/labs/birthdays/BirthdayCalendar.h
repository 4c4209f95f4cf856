#pragma once

#include "birthdays/UpcomingBirthday.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

namespace zarvo {

// The month grid of the Birthdays calendar: which approved (pinned, not muted) people were born
// on each day of a month, and the cells of a Sunday-first grid. Pure.
namespace BirthdayCalendar {

// Day of month to names, in row order. The birthday text is split at "-" (empty pieces
// dropped): two pieces are month and day, three are year, month and day; other rows are
// skipped, as are pieces that are not whole decimal numbers (a leading "+" allowed).
[[nodiscard]] QMap<int, QStringList> birthdaysByDay(const QList<UpcomingBirthday> &rows, int month);

// The first space-separated word, or the whole name when it has none.
[[nodiscard]] QString firstName(const QString &name);

// The title of the month shown: its stand-alone month name and its year, in the locale
// ("March 2026", "marzec 2026" in Polish, where the month of a date reads "marca").
[[nodiscard]] QString monthTitle(const QDate &month, const QLocale &locale);

// Leading blanks before the first of the month in a Sunday-first week (0 to 6).
[[nodiscard]] int leadingBlanks(int year, int month);
[[nodiscard]] int daysInMonth(int year, int month);

} // namespace BirthdayCalendar
} // namespace zarvo
