#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace zarvo {

// The texts of a birthday's next day ("yyyy-MM-dd"): read and shown in the local zone with the
// Gregorian calendar, so the day shown is always the day written. Pure.
namespace BirthdayHeroDate {

struct Parts {
    QString month; // the locale's short month name, upper-cased ("MAR")
    QString day; // ASCII digits without a leading zero ("6")

    bool operator==(const Parts &) const = default;
};

// A real "yyyy-MM-dd" day, or nothing.
[[nodiscard]] std::optional<QDate> parseDay(const QString &text);
[[nodiscard]] std::optional<Parts> parts(const QString &nextOccurrence, const QLocale &locale);
// "March 6" (full month name, then the day); the text itself when it is not a day.
[[nodiscard]] QString spoken(const QString &nextOccurrence, const QLocale &locale);

} // namespace BirthdayHeroDate
} // namespace zarvo
