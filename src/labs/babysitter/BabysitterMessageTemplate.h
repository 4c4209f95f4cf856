#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace zarvo {

// The text that asks a sitter whether they are free, dated in the user's locale and time zone.
namespace BabysitterMessageTemplate {

// The start's day in the locale's long style without the weekday ("May 3, 2025").
[[nodiscard]] QString day(const QDateTime &when, const QLocale &locale = QLocale());
// A time in the locale's short style ("6:30 PM" or "18:30").
[[nodiscard]] QString time(const QDateTime &when, const QLocale &locale = QLocale());

// "Hi <first name>, are you available to babysit <day> from <start> to <end>?", then the note
// when it has any text, then the closing line: a one-to-one ask promises "I'll confirm", a
// group ask with the partner "we'll confirm". Parts are joined with one space.
[[nodiscard]] QString askText(const QString &sitterName, const QDateTime &startsAt, const QDateTime &endsAt,
    const QString &note, bool hasPartner, const QLocale &locale = QLocale());

} // namespace BabysitterMessageTemplate
} // namespace zarvo
