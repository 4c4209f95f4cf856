#pragma once

#include <QDateTime>
#include <QString>

namespace zarvo {

// Typing into one segment of the compact date picker (month, day, year, hour, minute, period).
// Digits build the segment's number the way a segmented date field does: each digit is appended
// to what was typed before while the number still fits the segment, else it starts the number
// anew; the field moves on to the next segment once no further digit could fit. A or P (the first
// letter of the locale's AM or PM text) picks the half of the day.
namespace DateSegmentEntry {

struct Typed {
    bool accepted = false; // the key meant something to this segment
    QDateTime value;       // the date with the segment set (the same date while it is incomplete)
    QString pending;       // the digits typed so far, shown in place of the segment's value
    bool advance = false;  // the segment is complete: move to the next one
};

// `part` is "month", "day", "year", "hour", "minute" or "period"; `key` the key's text.
[[nodiscard]] Typed type(const QString &part, const QDateTime &current, const QString &pending,
    const QString &key, const QString &amText, const QString &pmText);

} // namespace DateSegmentEntry
} // namespace zarvo
