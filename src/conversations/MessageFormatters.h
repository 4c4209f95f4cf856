#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace zarvo {

// Date texts of the conversation list. Pure.
namespace MessageFormatters {

// The date at the right of a conversation-list row, judged in `zone` against `now`: the short
// time for today, "Yesterday", the full weekday name from the start of the day six days before
// today on, else the short date.
[[nodiscard]] QString conversationRowDate(const QDateTime &date, const QDateTime &now,
    const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale());

} // namespace MessageFormatters
} // namespace zarvo
