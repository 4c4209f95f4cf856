#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Reads a typed birthday: month names ("June 14th, 1990", "14 june", "SEPT. 3") or numbers in
// month/day[/year] or year-month-day order, with "/", "-", "." or blanks between them. Day-first
// numbers are not read. The result is a real calendar date; without a year, February 29 passes.
// Pure; every refusal is simply no result.
namespace BirthdayDateParser {

struct Parsed {
    int month = 0;
    int day = 0;
    std::optional<int> year;

    // "06-14", or "1990-06-14" with a year: what the birthday engine receives.
    [[nodiscard]] QString normalized() const;
    // "June 14", or "June 14, 1990".
    [[nodiscard]] QString displayText() const;

    bool operator==(const Parsed &) const = default;
};

// currentYear bounds four-digit years (1900 to it) and decides the century of two-digit ones.
[[nodiscard]] std::optional<Parsed> parse(const QString &text, int currentYear);

} // namespace BirthdayDateParser
} // namespace zarvo
