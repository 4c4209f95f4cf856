/*
 * Turns a message date into a short list label by comparing calendar days in one zone, not elapsed
 * hours.
 */
#include "conversations/MessageFormatters.h"

#include "core/LocaleTime.h"

namespace zarvo::MessageFormatters {

QString conversationRowDate(
    const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDate today = now.toTimeZone(zone).date();
    if (local.date() == today)
        return LocaleTime::shortTime(locale, local.time());
    if (local.date() == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // On a Wednesday the window opens at the start of last Thursday, so a weekday name cannot mean
    // the same weekday a week ago.
    const QDateTime windowStart = today.addDays(-6).startOfDay(zone);
    if (windowStart.isValid() && local >= windowStart)
        return locale.toString(local.date(), QStringLiteral("dddd"));
    return LocaleTime::shortDate(locale, local.date());
}

} // namespace zarvo::MessageFormatters
