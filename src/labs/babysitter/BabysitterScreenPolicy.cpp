/*
 * Pure helpers that turn a babysitter request's times, order, statuses and numbers into new values
 * or display text; they read their arguments and keep nothing between calls. The schedule helpers
 * meet in minutes after local midnight: minutesFromMidnight() takes a time apart and atMinutes()
 * builds one from a day and a minute count, so seconds are dropped on the way. The status labels
 * are derived from the snake_case words of toString(). Stored request times go through
 * BabysitterStore::readTimestamp() before they are shown.
 */
#include "labs/babysitter/BabysitterScreenPolicy.h"

#include "core/LocaleTime.h"
#include "labs/babysitter/BabysitterStore.h"

#include <QRegularExpression>
#include <cmath>

namespace zarvo::BabysitterScreenPolicy {

int minutesFromMidnight(const QDateTime &when)
{
    const QTime t = when.toLocalTime().time();
    return t.hour() * 60 + t.minute();
}

QDateTime atMinutes(const QDate &day, int minutes)
{
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).addSecs(qint64(minutes) * 60);
}

QDateTime roundedUpToQuarterHour(const QDateTime &when)
{
    int m = minutesFromMidnight(when);
    // A time already on a quarter stays: 18:30 is minute 1110, and 1110 % 15 is 0. 18:31 is 1111
    // with remainder 1, so it becomes 1111 - 1 + 15 = 1125, which is 18:45.
    if (m % 15 != 0)
        m = m - (m % 15) + 15;
    const QDate day = when.toLocalTime().date();
    // From 23:46 on, m reaches 1440, one past the last minute of the day, so the result is built
    // from the next date instead.
    if (m < 1440)
        return atMinutes(day, m);
    return QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime);
}

Window normalized(const Window &window)
{
    const QDateTime start = roundedUpToQuarterHour(window.startsAt);
    return { start, start.addSecs(kDefaultLengthSeconds) };
}

Window withStartMinutes(const Window &window, int minutes)
{
    const QDateTime start = atMinutes(window.startsAt.toLocalTime().date(), minutes);
    return { start, start.addSecs(kDefaultLengthSeconds) };
}

Window withEndMinutes(const Window &window, int minutes)
{
    QDateTime end = atMinutes(window.startsAt.toLocalTime().date(), minutes);
    // An equal time moves on as well, so the window is never empty. A start at 18:00 with end
    // minute 60 gives 01:00 the next day.
    if (end <= window.startsAt)
        end = end.addDays(1);
    return { window.startsAt, end };
}

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

Window withDay(const Window &window, const QDate &day)
{
    const int s = minutesFromMidnight(window.startsAt);
    const int e = minutesFromMidnight(window.endsAt);
    // Read from the old window, because the minute counts alone can't tell 18:00 to 19:00 the next
    // day from a window of one hour.
    const bool same = sameDay(window.startsAt, window.endsAt);
    const QDateTime start = atMinutes(day, s);
    QDateTime end = atMinutes(day, e);
    if (!same || end <= start)
        end = end.addDays(1);
    return { start, end };
}

QStringList syncedOrder(const QStringList &current, const QStringList &active, bool reset)
{
    if (reset)
        return active;
    QStringList out;
    // The kept ids go first, then the newcomers: current [c, a, b] with active [a, c, d] gives [c,
    // a, d]. The checks against `out` also drop repeated ids.
    for (const QString &id : current) {
        if (active.contains(id) && !out.contains(id))
            out << id;
    }
    for (const QString &id : active) {
        if (!out.contains(id))
            out << id;
    }
    return out;
}

QStringList moved(const QStringList &order, const QString &id, int delta)
{
    const qsizetype i = order.indexOf(id);
    if (i < 0)
        return order;
    const qsizetype j = i + delta;
    if (j < 0 || j >= order.size())
        return order;
    QStringList out = order;
    // Two places are exchanged and those between stay put: moving a by 2 in [a, b, c] gives [c, b,
    // a].
    out.swapItemsAt(i, j);
    return out;
}

QString rosterSubtitle(const BabysitterProfile &profile)
{
    const QString handle = profile.sitterHandle();
    if (profile.rate.isEmpty())
        return handle;
    return profile.rate + QStringLiteral(" \u00B7 ") + handle;
}

QString mediumDay(const QDate &day, const QLocale &locale)
{
    // The long style without its weekday and with the month abbreviated: "Mar 8, 2025".
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression leading(QStringLiteral("^\\s*dddd[,\\s]*"));
    static const QRegularExpression inner(QStringLiteral("[,\\s]*dddd"));
    // The leading weekday has to go first, together with the separator after it. The second
    // pattern takes only the separator before a weekday, so on "dddd, MMMM d, yyyy" it would leave
    // a comma at the front.
    format.remove(leading);
    format.remove(inner);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(day, format.trimmed());
}

QString requestWindowText(const BabysitterRequest &request, const QLocale &locale)
{
    const auto start = BabysitterStore::readTimestamp(request.startsAt);
    const auto end = BabysitterStore::readTimestamp(request.endsAt);
    if (!start || !end)
        return QStringLiteral("Request");
    const QDateTime s = start->toLocalTime();
    const QDateTime e = end->toLocalTime();
    QString text = mediumDay(s.date(), locale);
    text += QStringLiteral(" \u00B7 ") + LocaleTime::shortTime(locale, s.time()) + QLatin1Char('-')
        + LocaleTime::shortTime(locale, e.time());
    if (!sameDay(s, e))
        text += QStringLiteral(" next day");
    return text;
}

QString paneSubtitle(BabysitterRequestStatus status)
{
    if (status == BabysitterRequestStatus::waiting)
        return QStringLiteral("waiting for reply");
    return toString(status).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString statusLine(BabysitterRequestStatus status)
{
    QStringList words = toString(status).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &w : words)
        w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString outreachLabel(BabysitterOutreachStatus status)
{
    return toString(status).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool stageAskEnabled(const BabysitterRequest &request)
{
    if (request.status != BabysitterRequestStatus::waiting)
        return true;
    // An ask in needsUser does not block a new one; only staged and waiting do.
    for (const BabysitterOutreach &o : request.outreaches) {
        if (o.status == BabysitterOutreachStatus::staged || o.status == BabysitterOutreachStatus::waiting)
            return false;
    }
    return true;
}

QString rateText(std::optional<double> rate)
{
    if (!rate || !std::isfinite(*rate))
        return QStringLiteral("-");
    return QString::number(std::llround(*rate * 100.0)) + QLatin1Char('%');
}

QString durationText(std::optional<double> seconds)
{
    if (!seconds || !std::isfinite(*seconds))
        return QStringLiteral("-");
    // Rounded to minutes before the unit is chosen: 3570 seconds are 59.5 minutes, which round to
    // 60 and show as "1h". Hours are then cut, not rounded, so 119 minutes also show as "1h".
    const qint64 minutes = std::llround(*seconds / 60.0);
    if (minutes <= 59)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(minutes / 60) + QLatin1Char('h');
}

std::optional<double> acceptanceRate(const BabysitterStats &stats)
{
    // Summed as doubles so that the division below keeps its fraction: 3 accepts and 1 decline
    // give 0.75.
    const double answered = double(stats.accepts) + double(stats.declines) + double(stats.timeouts);
    if (answered <= 0)
        return std::nullopt;
    return double(stats.accepts) / answered;
}

QStringList typedTags(const QString &text)
{
    // Pieces keep their spaces, and one made only of spaces survives;
    // BabysitterStore::normalizedTags() trims and filters them when a profile is updated.
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace zarvo::BabysitterScreenPolicy
