/*
 * Names an analytics time window for the picker and for files, and turns a custom window into
 * millisecond bounds. Dates are converted to local time before their day is taken, so the same
 * instant can yield another day in another time zone.
 */
#include "labs/textinganalytics/TextingAnalyticsWindow.h"

#include <cmath>

namespace zarvo {

namespace {

qint64 roundedMs(const QDateTime &moment)
{
    // Whole milliseconds already; kept as the rounding rule says for any finer clock.
    return qint64(std::llround(double(moment.toMSecsSinceEpoch())));
}

} // namespace

QString toString(TextingAnalyticsWindow::Kind kind)
{
    switch (kind) {
    case TextingAnalyticsWindow::Kind::lastMonth:
        return QStringLiteral("Last month");
    case TextingAnalyticsWindow::Kind::pastYear:
        return QStringLiteral("Past year");
    case TextingAnalyticsWindow::Kind::allTime:
        return QStringLiteral("All time");
    case TextingAnalyticsWindow::Kind::custom:
        return QStringLiteral("Custom");
    }
    // Reached only by a value outside the enum; it falls back to the label of the default kind.
    return QStringLiteral("Past year");
}

std::optional<TextingAnalyticsWindow::Kind> textingAnalyticsWindowKindFromString(const QString &raw)
{
    // Compares with the labels from toString, so the match is exact and case-sensitive, and
    // changing a label also changes what is accepted here.
    for (const auto kind : { TextingAnalyticsWindow::Kind::lastMonth, TextingAnalyticsWindow::Kind::pastYear,
             TextingAnalyticsWindow::Kind::allTime, TextingAnalyticsWindow::Kind::custom }) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString TextingAnalyticsWindow::dateSlug(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QString TextingAnalyticsWindow::fileSlug() const
{
    switch (kind) {
    case Kind::lastMonth:
        return QStringLiteral("last-month");
    case Kind::pastYear:
        return QStringLiteral("past-year");
    case Kind::allTime:
        return QStringLiteral("all-time");
    case Kind::custom:
        break;
    }
    // A start of 1 March 2025 without an end gives "custom-2025-03-01-end".
    return QStringLiteral("custom-") + (startDate ? dateSlug(*startDate) : QStringLiteral("start")) + QLatin1Char('-')
        + (endDate ? dateSlug(*endDate) : QStringLiteral("end"));
}

std::optional<TextingAnalyticsWindow::Bounds> TextingAnalyticsWindow::normalizedDateBounds() const
{
    if (kind != Kind::custom || !startDate || !endDate)
        return std::nullopt;
    // Dates picked in reverse order are swapped rather than rejected, and equal dates give a
    // window of one day.
    const QDateTime &earlier = *endDate < *startDate ? *endDate : *startDate;
    const QDateTime &later = *endDate >= *startDate ? *endDate : *startDate;
    const QDateTime since = earlier.toLocalTime().date().startOfDay(Qt::LocalTime);
    const QDate laterDay = later.toLocalTime().date();
    // The end is found from the next day's start rather than by adding 24 hours, because a day
    // with a clock change can last 23 or 25 hours.
    QDateTime nextMidnight = laterDay.addDays(1).startOfDay(Qt::LocalTime);
    if (!nextMidnight.isValid())
        nextMidnight = laterDay.startOfDay(Qt::LocalTime);
    const QDateTime until = nextMidnight.addMSecs(-1);
    return Bounds { roundedMs(since), roundedMs(until) };
}

} // namespace zarvo
