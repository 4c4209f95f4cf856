/*
 * Turns an automation's stored texts and numbers into forms ready for use: dates, a title, a clean
 * weekday list, a repeat count and a readable recurrence line. The instance methods only read the
 * fields, so the stored values stay as they are. recurrenceLabel() builds on the others: its count
 * comes from effectiveInterval(), its day names from normalizedWeekdays() by way of
 * weekdayLabel().
 */
#include "automations/MessageAutomation.h"

#include "core/IsoDate.h"

#include <algorithm>

namespace zarvo {

std::optional<QDateTime> MessageAutomation::parseISO(const QString &text)
{
    return IsoDate::parse(QStringView(text));
}

QString MessageAutomation::formatISO(const QDateTime &when)
{
    return IsoDate::format(when, IsoDate::Precision::Milliseconds);
}

QString MessageAutomation::displayTitle() const
{
    const QString trimmed = title.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    if (toHandleName)
        return *toHandleName;
    return toHandle;
}

QList<int> MessageAutomation::normalizeWeekdays(const QList<qint64> &weekdays)
{
    QList<int> out;
    for (const qint64 day : weekdays) {
        // The range is tested on the 64-bit value before it is narrowed, so 4294967297 is dropped
        // instead of wrapping to 1. {7, 2, 9, 2} gives {2, 7}.
        if (day >= 1 && day <= 7 && !out.contains(int(day)))
            out.append(int(day));
    }
    std::sort(out.begin(), out.end());
    return out;
}

QList<int> MessageAutomation::normalizedWeekdays() const
{
    return normalizeWeekdays(weekdays.value_or(QList<qint64> {}));
}

int MessageAutomation::effectiveInterval(std::optional<qint64> interval, AutomationCadence cadence)
{
    // A stored interval replaces the biweekly default and does not multiply it: biweekly with 3
    // reads as every 3 weeks. A stored 0 becomes 1, and 100 becomes 52.
    if (!interval)
        return cadence == AutomationCadence::biweekly ? 2 : 1;
    return int(std::clamp<qint64>(*interval, kMinInterval, kMaxInterval));
}

int MessageAutomation::effectiveInterval() const
{
    return effectiveInterval(recurrenceInterval, cadence);
}

QString MessageAutomation::weekdayLabel(const QList<int> &weekdays, const QLocale &locale)
{
    QStringList names;
    for (const int w : weekdays) {
        // The clamp keeps an out-of-range number from reaching dayName(): 0 reads as Sunday, 9 as
        // Saturday.
        const int index = std::clamp(w - 1, 0, 6); // 0 = Sunday
        const int qtDay = index == 0 ? 7 : index; // Qt: Monday 1 ... Sunday 7
        names << locale.dayName(qtDay, QLocale::ShortFormat);
    }
    return names.join(QStringLiteral(", "));
}

QString MessageAutomation::recurrenceLabel(const QLocale &locale) const
{
    const int n = effectiveInterval();
    const QString count = QString::number(n);
    switch (cadence) {
    case AutomationCadence::daily:
        return n == 1 ? QStringLiteral("Daily") : QStringLiteral("Every %1 days").arg(count);
    case AutomationCadence::weekly:
    case AutomationCadence::biweekly: {
        const QString days = weekdayLabel(normalizedWeekdays(), locale);
        const QString start = n == 1 ? QStringLiteral("Weekly") : QStringLiteral("Every %1 weeks").arg(count);
        return days.isEmpty() ? start : start + QStringLiteral(" on ") + days;
    }
    case AutomationCadence::monthly:
        return n == 1 ? QStringLiteral("Monthly") : QStringLiteral("Every %1 months").arg(count);
    case AutomationCadence::quarterly:
        // A quarter is three months, so an interval of 2 reads "Every 6 months"; count would say 2
        // here.
        return n == 1 ? QStringLiteral("Quarterly") : QStringLiteral("Every %1 months").arg(QString::number(3 * n));
    case AutomationCadence::yearly:
        return n == 1 ? QStringLiteral("Yearly") : QStringLiteral("Every %1 years").arg(count);
    }
    return {};
}

} // namespace zarvo
