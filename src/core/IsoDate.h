#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>
#include <string_view>

namespace zarvo {

// The one reader and writer of the ISO-8601 time texts kept in draft files, settings,
// manifests and every other file of the application.
//
// Accepted form (internet date-time, strict):
//     YYYY-MM-DD "T" hh:mm:ss [ "." fraction ] zone
//     zone = "Z" | ("+" | "-") hh ":" mm
// - every number has exactly the digits shown (ASCII 0-9 only); the letters "T" and "Z"
//   are upper case;
// - year 0001-9999, month 01-12, a day that exists in that month (leap years honoured),
//   hour 00-23, minute 00-59, second 00-59 (a leap second 60 is refused);
// - the fraction has 1 to 9 digits and is rounded to the nearest millisecond, halves away
//   from zero (so .0005 gives 1 ms, .9996 carries into the next second);
// - the offset is 00:00-23:59 either way ("-00:00" is read as UTC);
// - nothing else: no space in place of "T", no bare date, no missing zone, no offset
//   without its colon, no leading or trailing white space or other characters.
namespace IsoDate {

enum class Precision {
    Milliseconds, // 2026-03-01T09:15:00.250Z, what the application writes
    Seconds, // 2026-03-01T09:15:00Z
};

// The instant named by the text, in UTC with millisecond precision; nothing when the text
// is not in the form above.
[[nodiscard]] std::optional<QDateTime> parse(QStringView text);
[[nodiscard]] std::optional<QDateTime> parse(std::string_view utf8);

// The instant as milliseconds since 1970-01-01T00:00:00Z.
[[nodiscard]] std::optional<qint64> parseMSecsSinceEpoch(QStringView text);

// The canonical text of an instant: converted to UTC, suffix "Z", with three fraction digits
// or none. Milliseconds are truncated by the Seconds form. An invalid date-time, or one
// outside the years 1-9999, gives the empty text.
[[nodiscard]] QString format(const QDateTime &when, Precision precision = Precision::Milliseconds);

} // namespace IsoDate
} // namespace zarvo
