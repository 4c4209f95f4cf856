/*
 * Writes the ask for a sitter. askText joins the greeting, note and closing line, taking the date
 * from day and the clock times from time, which both convert to local time first. Only the start's
 * date is written, so a sitting past midnight reads "from 6:30 PM to 1:00 AM".
 */
#include "labs/babysitter/BabysitterMessageTemplate.h"

#include "core/LocaleTime.h"

#include <QRegularExpression>

namespace zarvo::BabysitterMessageTemplate {

QString day(const QDateTime &when, const QLocale &locale)
{
    // The long format without its weekday, wherever the locale puts it.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Must run before the inner pattern: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy", while the
    // inner pattern alone would leave the comma in front.
    static const QRegularExpression leading(QStringLiteral("^\\s*dddd[,\\s]*"));
    static const QRegularExpression inner(QStringLiteral("[,\\s]*dddd"));
    format.remove(leading);
    format.remove(inner);
    return locale.toString(when.toLocalTime().date(), format.trimmed());
}

QString time(const QDateTime &when, const QLocale &locale)
{
    return LocaleTime::shortTime(locale, when.toLocalTime().time());
}

QString askText(const QString &sitterName, const QDateTime &startsAt, const QDateTime &endsAt, const QString &note,
    bool hasPartner, const QLocale &locale)
{
    // Skipping empty parts makes "  Ana  Diaz" give "Ana"; an empty or all-space name is used as
    // it stands.
    const QStringList pieces = sitterName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = pieces.isEmpty() ? sitterName : pieces.first();
    QStringList parts;
    parts << QStringLiteral("Hi ") + first + QStringLiteral(", are you available to babysit ") + day(startsAt, locale)
            + QStringLiteral(" from ") + time(startsAt, locale) + QStringLiteral(" to ") + time(endsAt, locale)
            + QLatin1Char('?');
    const QString trimmedNote = note.trimmed();
    if (!trimmedNote.isEmpty())
        parts << trimmedNote;
    parts << (hasPartner ? QStringLiteral("Reply here when you can, and we'll confirm details.")
                         : QStringLiteral("Reply when you can, and I'll confirm details."));
    return parts.join(QLatin1Char(' '));
}

} // namespace zarvo::BabysitterMessageTemplate
