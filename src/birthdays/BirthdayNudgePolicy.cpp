/*
 * Chooses which upcoming birthdays to remind about, words the reminder, and turns the set of
 * dismissed ids into one string and back. The ids compared here are occurrence ids, which include
 * the date, so dismissing one year's reminder leaves the next year's alone. Writing and reading
 * the string must stay exact inverses, which depends on the order of the replacements in both.
 */
#include "birthdays/BirthdayNudgePolicy.h"

#include <QStringList>
#include <algorithm>

namespace zarvo::BirthdayNudgePolicy {

namespace {

std::optional<int> occurrenceYear(const UpcomingBirthday &birthday)
{
    bool ok = false;
    // "2026-03-14" gives 2026. When the text does not start with a number, the result is none and
    // picks() keeps the row without testing the wished years.
    const int year = birthday.nextOccurrence.left(4).toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

} // namespace

QString headline(const UpcomingBirthday &birthday)
{
    const QString possessive = birthday.name.endsWith(QLatin1Char('s'))
        ? birthday.name + QLatin1Char('\'')
        : birthday.name + QStringLiteral("'s");
    return possessive
        + (birthday.daysUntil == 0 ? QStringLiteral(" birthday is today")
                                   : QStringLiteral(" birthday is tomorrow"));
}

QList<UpcomingBirthday> picks(const QList<UpcomingBirthday> &upcoming, const QSet<QString> &dismissedIDs,
    const QSet<QString> &resolvedIDs)
{
    QList<UpcomingBirthday> kept;
    for (const UpcomingBirthday &birthday : upcoming) {
        if (birthday.daysUntil >= 2 || birthday.muted)
            continue;
        const std::optional<int> year = occurrenceYear(birthday);
        if (year && birthday.wishedYears.contains(*year))
            continue;
        const QString occurrence = birthday.occurrenceID();
        if (dismissedIDs.contains(occurrence) || resolvedIDs.contains(occurrence))
            continue;
        kept.append(birthday);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const UpcomingBirthday &a, const UpcomingBirthday &b) {
        if (a.daysUntil != b.daysUntil)
            return a.daysUntil < b.daysUntil;
        if (a.pinned != b.pinned)
            return a.pinned;
        return a.outCount > b.outCount;
    });
    return kept;
}

// A name may hold a comma: within an id, "%" and "," are written as "%25" and "%2C".
QSet<QString> parseDismissed(const QString &csv)
{
    QSet<QString> ids;
    for (QString piece : csv.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Commas are restored before percent signs. A stored "%252C" then becomes the literal
        // "%2C"; the other way round it would end up as a comma.
        piece.replace(QStringLiteral("%2C"), QStringLiteral(","))
            .replace(QStringLiteral("%25"), QStringLiteral("%"));
        ids.insert(piece);
    }
    return ids;
}

QString formatDismissed(const QSet<QString> &ids)
{
    QStringList sorted(ids.begin(), ids.end());
    // A QSet has no fixed order, so sorting makes equal sets give equal text.
    sorted.sort();
    // Percent signs go first: "a,b" becomes "a%2Cb", whereas the reverse order would escape the
    // new percent sign too and give "a%252Cb".
    for (QString &id : sorted)
        id.replace(QStringLiteral("%"), QStringLiteral("%25"))
            .replace(QStringLiteral(","), QStringLiteral("%2C"));
    return sorted.join(QLatin1Char(','));
}

} // namespace zarvo::BirthdayNudgePolicy
