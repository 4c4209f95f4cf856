/*
 * Turns day counts into named cadences and cadences into their texts. The enum's values are the
 * day counts themselves, so a plain conversion to int is enough to compare them. Both lookups walk
 * kAllKeepTabsFrequencies while both labels switch over the enum, so a new cadence has to be added
 * to the array and to each switch.
 */
#include "labs/keeptabs/KeepTabsFrequency.h"

#include <cstdlib>

namespace zarvo::KeepTabsFrequencies {

std::optional<KeepTabsFrequency> fromDays(int days)
{
    for (const KeepTabsFrequency f : kAllKeepTabsFrequencies) {
        if (int(f) == days)
            return f;
    }
    return std::nullopt;
}

KeepTabsFrequency nearest(int days)
{
    KeepTabsFrequency best = kAllKeepTabsFrequencies.front();
    // Widened before subtracting, so that a day count near the limits of int cannot overflow.
    long long bestDistance = std::llabs(static_cast<long long>(days) - int(best));
    for (const KeepTabsFrequency f : kAllKeepTabsFrequencies) {
        const long long distance = std::llabs(static_cast<long long>(days) - int(f));
        // Strictly less keeps the earlier, shorter cadence on a tie: 22 days is 8 away from both
        // 14 and 30 and stays biweekly.
        if (distance < bestDistance) {
            best = f;
            bestDistance = distance;
        }
    }
    return best;
}

QString label(KeepTabsFrequency frequency)
{
    switch (frequency) {
    case KeepTabsFrequency::fewDays:
        return QStringLiteral("Every few days");
    case KeepTabsFrequency::weekly:
        return QStringLiteral("Weekly");
    case KeepTabsFrequency::biweekly:
        return QStringLiteral("Biweekly");
    case KeepTabsFrequency::monthly:
        return QStringLiteral("Monthly");
    case KeepTabsFrequency::quarterly:
        return QStringLiteral("Quarterly");
    case KeepTabsFrequency::semiannual:
        return QStringLiteral("Every 6 months");
    case KeepTabsFrequency::yearly:
        return QStringLiteral("Yearly");
    }
    // Reached only by a value outside the named ones, such as one made by a cast.
    return {};
}

QString shortLabel(KeepTabsFrequency frequency)
{
    switch (frequency) {
    case KeepTabsFrequency::fewDays:
        return QStringLiteral("3d");
    case KeepTabsFrequency::weekly:
        return QStringLiteral("1w");
    case KeepTabsFrequency::biweekly:
        return QStringLiteral("2w");
    case KeepTabsFrequency::monthly:
        return QStringLiteral("1mo");
    case KeepTabsFrequency::quarterly:
        return QStringLiteral("3mo");
    case KeepTabsFrequency::semiannual:
        return QStringLiteral("6mo");
    case KeepTabsFrequency::yearly:
        return QStringLiteral("1y");
    }
    return {};
}

} // namespace zarvo::KeepTabsFrequencies
