/*
 * Compares a message with the one before it to place separators and join bubbles, and words the
 * separator for a date. Both checks read times through messageDate() and keep no state, so the
 * caller supplies the neighbour, or null at the start.
 */
#include "design/TranscriptSeparatorPolicy.h"

#include "core/LocaleTime.h"
#include "models/Draft.h"

namespace zarvo {

std::optional<QDateTime> TranscriptSeparatorPolicy::messageDate(const ContextMessage &message)
{
    if (!message.sent_at)
        return std::nullopt;
    return Draft::parseISO(*message.sent_at);
}

bool TranscriptSeparatorPolicy::shouldInsertSeparator(
    const ContextMessage *previous, const ContextMessage &message)
{
    const auto date = messageDate(message);
    if (!date)
        return false;
    if (!previous)
        return true;
    const auto previousDate = messageDate(*previous);
    if (!previousDate)
        return true;
    // The comparison is strict: exactly 3600 seconds apart gives no separator. A message older
    // than the previous one has a negative gap and gets none either.
    return previousDate->msecsTo(*date) > kSeparatorGapSeconds * 1000;
}

bool TranscriptSeparatorPolicy::isFollowOn(
    const ContextMessage *previous, const ContextMessage &message, qint64 maxGapSeconds)
{
    if (!previous || previous->from_me != message.from_me || previous->sender_handle != message.sender_handle)
        return false;
    const auto date = messageDate(message);
    const auto previousDate = messageDate(*previous);
    if (!date || !previousDate)
        return false;
    return previousDate->msecsTo(*date) <= maxGapSeconds * 1000;
}

TranscriptSeparatorPolicy::Label TranscriptSeparatorPolicy::label(
    const QDateTime &date, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    // Both times move into the same zone before their dates are taken, so "Today" and "Yesterday"
    // change at that zone's midnight.
    const QDateTime local = date.toTimeZone(zone);
    const QDateTime localNow = now.toTimeZone(zone);
    const QDate day = local.date();
    const QDate today = localNow.date();

    Label out;
    out.time = LocaleTime::shortTime(locale, local.time());
    if (day == today) {
        out.day = QStringLiteral("Today");
    } else if (day == today.addDays(-1)) {
        // Six days back is the furthest a weekday name stays unambiguous. Seen from Thursday 12
        // March 2026, Friday 6 March reads "Friday", but 5 March reads "Thu, Mar 5" because
        // "Thursday" would also fit today.
        out.day = QStringLiteral("Yesterday");
    } else if (const QDateTime weekStart = today.addDays(-6).startOfDay(zone);
               weekStart.isValid() && local >= weekStart) {
        out.day = locale.toString(local, QStringLiteral("dddd"));
    } else if (day.year() == today.year()) {
        out.day = locale.toString(local, QStringLiteral("ddd, MMM d"));
    } else {
        out.day = locale.toString(local, QStringLiteral("MMM d, yyyy"));
    }
    return out;
}

} // namespace zarvo
