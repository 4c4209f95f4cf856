#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// The date entry field of the Birthdays screen: the line under the field that tells how a typed
// text will be read, where the calendar picker opens, and what a picked date writes back. Pure.
namespace BirthdayDateEntry {

struct Interpretation {
    bool shown = false; // no line for an empty or blank text
    bool valid = false;
    QString text; // "→ June 14" or the correction hint
    QString accessibleName; // "Will save as June 14" when valid
};

[[nodiscard]] Interpretation interpretation(const QString &text, int currentYear);

// The day the picker opens on: with a year, that exact day; without one, the most recent
// occurrence not after `today` among this year and the four before; else today.
[[nodiscard]] QDate prefillDate(int month, int day, std::optional<int> year, const QDate &today);

struct Prefill {
    QDate date;
    bool includeYear = false;
};

// What the picker shows for the field's text when it opens.
[[nodiscard]] Prefill prefill(const QString &text, const QDate &today);

// "%04d-%02d-%02d" with the year, "%02d-%02d" without; empty for an invalid date.
[[nodiscard]] QString writeBack(const QDate &picked, bool includeYear);

} // namespace BirthdayDateEntry
} // namespace zarvo
