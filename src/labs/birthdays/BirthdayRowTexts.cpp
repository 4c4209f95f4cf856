/*
 * Builds the wording of birthday rows from their day count, weekday, age and free text, and
 * decides which actions a row allows. The variants share the same pieces but differ in capitals
 * and in whether the weekday is shown.
 */
#include "labs/birthdays/BirthdayRowTexts.h"

#include "labs/birthdays/BirthdayHeroDate.h"

#include <QStringList>

namespace zarvo::BirthdayRowTexts {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString inDays(const UpcomingBirthday &row)
{
    // Callers handle 0 and 1 before coming here, so the plural needs no singular form.
    return QStringLiteral("in ") + QString::number(row.daysUntil) + QStringLiteral(" days");
}

} // namespace

QString approvedWhen(const UpcomingBirthday &row)
{
    if (row.daysUntil == 0)
        return QStringLiteral("Today");
    if (row.daysUntil == 1)
        return QStringLiteral("Tomorrow");
    return inDays(row) + kDot + row.weekday;
}

QString suggestionWhen(const UpcomingBirthday &row)
{
    if (row.daysUntil == 0)
        return QStringLiteral("today");
    if (row.daysUntil == 1)
        return QStringLiteral("tomorrow");
    return inDays(row);
}

// Six days ahead on a Tuesday with age 30 gives "in 6 days · Tuesday · turns 30"; without an age
// the last part and its dot are left out.
QString tailSubtitle(const UpcomingBirthday &row)
{
    QStringList parts;
    parts << (row.daysUntil == 0 ? QStringLiteral("today")
                  : row.daysUntil == 1 ? QStringLiteral("tomorrow")
                                       : inDays(row) + kDot + row.weekday);
    if (row.ageTurning)
        parts << QStringLiteral("turns ") + QString::number(*row.ageTurning);
    return parts.join(kDot);
}

QString tertiaryText(const UpcomingBirthday &row)
{
    QStringList parts;
    for (const std::optional<QString> &value : { row.relationship, row.notes }) {
        if (!value)
            continue;
        const QString trimmed = value->trimmed();
        // Blank values are dropped like missing ones, so the join leaves no stray dot.
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(kDot);
}

bool canSchedule(const UpcomingBirthday &row)
{
    return row.bestHandle && !row.bestHandle->isEmpty();
}

bool canOpen(const UpcomingBirthday &row)
{
    // Whatever can be scheduled can also be opened; a row with handles but no best one can be
    // opened only.
    return canSchedule(row) || !row.handles.isEmpty();
}

QString accessibilitySummary(const UpcomingBirthday &row, const QLocale &locale)
{
    // A next occurrence that is not a valid day is placed here as written, since spoken returns
    // its input then.
    QStringList parts { row.name, BirthdayHeroDate::spoken(row.nextOccurrence, locale) };
    if (row.ageTurning)
        parts << QStringLiteral("turns ") + QString::number(*row.ageTurning);
    if (row.muted)
        parts << QStringLiteral("Dismissed");
    // Lower-casing fits the phrase into the middle of the sentence, and it affects the weekday
    // too: "in 5 days · Friday" becomes "in 5 days · friday".
    parts << approvedWhen(row).toLower();
    const QString tertiary = tertiaryText(row);
    if (!tertiary.isEmpty())
        parts << tertiary;
    return parts.join(QStringLiteral(", "));
}

} // namespace zarvo::BirthdayRowTexts
