/*
 * Turns the optional numbers of an analytics report into display texts, bar rows and a panel list,
 * without keeping state between calls. Absent numbers mostly become a zero text or a neutral
 * choice, so callers can pass optional fields straight through. Comparison values and deltas are
 * routed by their unit string to the minutes, percent or count formatting, and number formatting
 * itself is left to PrecogFormat. The current time comes in as an argument, while the busiest
 * day's format depends on the default locale.
 */
#include "labs/textinganalytics/TextingAnalyticsViewPolicy.h"

#include "labs/precog/PrecogFormat.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo::TextingAnalyticsViewPolicy {

namespace {

// The value rounded half away from zero, held within 64 bits.
qint64 roundedCount(double value)
{
    // NaN compares false with both limits below and would reach the integer cast, so it is turned
    // into 0 first.
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    // The largest qint64 has no exact double, so the test is against the next power of two with
    // >=. Casting a double outside the qint64 range is undefined, which is why both ends saturate
    // before the cast.
    if (rounded >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

// Absent, NaN and negative shares count as 0 and anything above 100 as 100, so a value of 130
// draws a full bar instead of overflowing the scale.
double clampedShare(std::optional<double> value)
{
    const double v = value.value_or(0);
    if (std::isnan(v) || v < 0)
        return 0;
    return std::min(v, 100.0);
}

// "5 minutes ago", "in 3 hours", in whole units of the largest unit that fits.
QString relativePhrase(qint64 seconds)
{
    // A negative age means the moment lies ahead of now. The sign is kept aside so the unit search
    // works on a magnitude.
    const bool future = seconds < 0;
    const qint64 s = future ? -seconds : seconds;
    struct Unit {
        qint64 seconds;
        const char *singular;
        const char *plural;
    };
    // The order matters: the loop takes the first unit that fits, so larger units must come first.
    // A year counts as 365 days and a month as 30, whatever the calendar says.
    static const Unit units[] = { { 31536000, "year", "years" }, { 2592000, "month", "months" },
        { 604800, "week", "weeks" }, { 86400, "day", "days" }, { 3600, "hour", "hours" }, { 60, "minute", "minutes" },
        { 1, "second", "seconds" } };
    // These defaults survive only when no unit fits, that is for zero, which reads "0 seconds
    // ago".
    qint64 amount = s;
    const char *word = "seconds";
    for (const Unit &unit : units) {
        if (s >= unit.seconds) {
            // Integer division drops the remainder: 5400 seconds is 1 hour, not 1.5, and 59 days
            // is 1 month.
            amount = s / unit.seconds;
            word = amount == 1 ? unit.singular : unit.plural;
            break;
        }
    }
    const QString phrase = QString::number(amount) + QLatin1Char(' ') + QLatin1String(word);
    return future ? QStringLiteral("in ") + phrase : phrase + QStringLiteral(" ago");
}

} // namespace

QString minutesText(std::optional<double> minutes)
{
    if (!minutes)
        return QStringLiteral("0 min");
    const double v = *minutes;
    const QString sign = v < 0 ? QStringLiteral("-") : QString();
    // The unit is picked by magnitude, so -90 is shown in hours like 90: "-", then trim(1.5), then
    // " hr".
    const double m = std::fabs(v);
    if (m >= 60)
        return sign + PrecogFormat::trim(m / 60) + QStringLiteral(" hr");
    return sign + PrecogFormat::trim(m) + QStringLiteral(" min");
}

QString percentText(std::optional<double> percent)
{
    return percent ? PrecogFormat::trim(*percent) + QLatin1Char('%') : QStringLiteral("0%");
}

QString compactCount(std::optional<qint64> count)
{
    return PrecogFormat::compactNumber(count.value_or(0));
}

QString plainCount(std::optional<qint64> count)
{
    return QString::number(count.value_or(0));
}

QString compareValue(std::optional<double> value, const std::optional<QString> &unit)
{
    if (!value)
        return QStringLiteral("0");
    // A missing unit becomes an empty string, matches none of the known units and falls through to
    // the plain number.
    const QString u = unit.value_or(QString());
    if (u == QLatin1String("percent"))
        return PrecogFormat::trim(*value) + QLatin1Char('%');
    if (u == QLatin1String("minutes"))
        return minutesText(*value);
    if (u == QLatin1String("count"))
        return PrecogFormat::compactNumber(roundedCount(*value));
    return PrecogFormat::trim(*value);
}

QString compareDelta(std::optional<double> delta, const std::optional<QString> &unit)
{
    const double d = delta.value_or(0);
    // Only the plus is added here, since a minus already comes with the formatted number. Zero
    // gets no sign.
    const QString prefix = d > 0 ? QStringLiteral("+") : QString();
    const QString u = unit.value_or(QString());
    // A change between two percentages is given in points: a delta of 5 becomes "+", trim(5) and "
    // pts".
    if (u == QLatin1String("percent"))
        return prefix + PrecogFormat::trim(d) + QStringLiteral(" pts");
    if (u == QLatin1String("minutes"))
        return prefix + minutesText(d);
    if (u == QLatin1String("count"))
        return prefix + PrecogFormat::compactNumber(roundedCount(d));
    return prefix + PrecogFormat::trim(d);
}

DeltaTone compareDeltaTone(std::optional<double> delta)
{
    // The limit is strict, so exactly 0.05 already counts as up. NaN is tested by name because it
    // would pass the magnitude test and come out as down.
    if (!delta || std::isnan(*delta) || std::fabs(*delta) < 0.05)
        return DeltaTone::neutral;
    return *delta > 0 ? DeltaTone::up : DeltaTone::down;
}

bool compareDeltaFalls(std::optional<double> delta)
{
    // There is no threshold here, unlike in the tone: -0.02 is neutral in colour but still falls.
    return delta && *delta < 0;
}

QList<DistributionRow> replyDistributionRows(const std::optional<TextingAnalyticsReport::Latency> &latency)
{
    // Takes a pointer to a Latency member, so the four shares go through the same clamping and the
    // same handling of an absent report section.
    const auto share = [&](auto field) {
        return latency ? clampedShare((*latency).*field) : 0.0;
    };
    using L = TextingAnalyticsReport::Latency;
    const double p5 = share(&L::pctWithin5Min);
    const double p30 = share(&L::pctWithin30Min);
    const double p60 = share(&L::pctWithin1Hr);
    const double p240 = share(&L::pctWithin4Hr);
    const auto floor0 = [](double v) { return std::max(v, 0.0); };
    // The inputs are cumulative, so each middle row is a share minus the one before it. Shares of
    // 40, 60, 70 and 90 give rows of 40, 20, 10, 20 and 10. The floor keeps a row at 0 when a
    // later share is smaller than an earlier one.
    return {
        { QStringLiteral("<5m"), p5, QStringLiteral("cyan") },
        { QStringLiteral("5-30m"), floor0(p30 - p5), QStringLiteral("ice") },
        { QStringLiteral("30-60m"), floor0(p60 - p30), QStringLiteral("violet") },
        { QStringLiteral("1-4h"), floor0(p240 - p60), QStringLiteral("amber") },
        { QStringLiteral(">4h"), floor0(100 - p240), QStringLiteral("red") },
    };
}

std::optional<double> outboundOneToOnePct(const std::optional<TextingAnalyticsReport::ConversationMix> &mix)
{
    const double s1 = mix && mix->oneToOne ? double(mix->oneToOne->sent.value_or(0)) : 0.0;
    const double sg = mix && mix->groups ? double(mix->groups->sent.value_or(0)) : 0.0;
    // Guards the division below. With 30 sent one-to-one and 10 to groups the result is 30 * 100 /
    // 40 = 75.
    if (s1 + sg < 1)
        return std::nullopt;
    return s1 * 100 / (s1 + sg);
}

QString toString(DetailPanel panel)
{
    // There is no default case, so compilers that check enum switches can point out a panel added
    // without its id.
    switch (panel) {
    case DetailPanel::activityTrend:
        return QStringLiteral("activityTrend");
    case DetailPanel::replySpeed:
        return QStringLiteral("replySpeed");
    case DetailPanel::ballInCourt:
        return QStringLiteral("ballInCourt");
    case DetailPanel::rhythm:
        return QStringLiteral("rhythm");
    case DetailPanel::hours:
        return QStringLiteral("hours");
    case DetailPanel::conversationMix:
        return QStringLiteral("conversationMix");
    case DetailPanel::mostMessages:
        return QStringLiteral("mostMessages");
    case DetailPanel::mostWords:
        return QStringLiteral("mostWords");
    case DetailPanel::talkListen:
        return QStringLiteral("talkListen");
    case DetailPanel::groupPresence:
        return QStringLiteral("groupPresence");
    case DetailPanel::styleSignals:
        return QStringLiteral("styleSignals");
    case DetailPanel::initiators:
        return QStringLiteral("initiators");
    case DetailPanel::doubleTexts:
        return QStringLiteral("doubleTexts");
    case DetailPanel::topShare:
        return QStringLiteral("topShare");
    case DetailPanel::records:
        return QStringLiteral("records");
    case DetailPanel::recentMomentum:
        return QStringLiteral("recentMomentum");
    }
    return {};
}

QList<DetailPanel> detailCharts(const TextingAnalyticsReport &report)
{
    // The list order is the display order. Panels added without a condition are present even for
    // an empty report; the others need their data, and hours keeps its place right after rhythm.
    QList<DetailPanel> out { DetailPanel::activityTrend, DetailPanel::replySpeed, DetailPanel::ballInCourt,
        DetailPanel::rhythm };
    if (report.hours && report.hours->buckets && !report.hours->buckets->isEmpty())
        out << DetailPanel::hours;
    out << DetailPanel::conversationMix << DetailPanel::mostMessages << DetailPanel::mostWords
        << DetailPanel::talkListen << DetailPanel::groupPresence << DetailPanel::styleSignals;
    if (report.initiators)
        out << DetailPanel::initiators;
    if (report.doubleTexts)
        out << DetailPanel::doubleTexts;
    if (report.topShare)
        out << DetailPanel::topShare;
    if (report.busiestDay || (report.streaks && report.streaks->best))
        out << DetailPanel::records;
    if (report.topPeopleL30 && !report.topPeopleL30->isEmpty())
        out << DetailPanel::recentMomentum;
    return out;
}

bool spansBothColumns(DetailPanel panel)
{
    return panel == DetailPanel::activityTrend || panel == DetailPanel::rhythm || panel == DetailPanel::hours;
}

QString generatedText(const TextingAnalyticsReport &report, const QDateTime &now)
{
    if (!report.generatedAtMs || !std::isfinite(*report.generatedAtMs))
        return QStringLiteral("Generated locally");
    // Now minus the report time, so a past report gives positive seconds. The cast cuts toward
    // zero: a report 90.7 seconds old counts as 90 and reads "1 minute ago".
    const qint64 seconds = qint64((double(now.toMSecsSinceEpoch()) - *report.generatedAtMs) / 1000.0);
    return QStringLiteral("Generated ") + relativePhrase(seconds);
}

QString busiestDayText(const std::optional<QString> &date)
{
    if (!date)
        return QStringLiteral("your busiest day");
    const QDate day = QDate::fromString(*date, QStringLiteral("yyyy-MM-dd"));
    // Formatting the parsed day back must reproduce the input exactly; otherwise the text is shown
    // untouched.
    if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != *date)
        return *date;
    return QLocale().toString(day, QStringLiteral("MMM d, yyyy"));
}

bool effectiveComparePrevious(bool comparePrevious, TextingAnalyticsWindow::Kind kind)
{
    return comparePrevious && kind != TextingAnalyticsWindow::Kind::allTime;
}

QString filterSummary(TextingAnalyticsWindow::Kind kind, const QString &threadFilter, bool comparePrevious)
{
    QStringList parts { toString(kind) };
    const QString trimmed = threadFilter.trimmed();
    if (!trimmed.isEmpty())
        parts << QStringLiteral("matching ") + trimmed;
    // Goes through the effective value, so a ticked box adds nothing to the summary of an all-time
    // window.
    if (effectiveComparePrevious(comparePrevious, kind))
        parts << QStringLiteral("compared");
    return parts.join(QStringLiteral(" / "));
}

} // namespace zarvo::TextingAnalyticsViewPolicy
