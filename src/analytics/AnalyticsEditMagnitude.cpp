/*
 * Maps an edit magnitude to its raw text and back, with the parser comparing against toString's
 * output rather than a second table.
 */
#include "analytics/AnalyticsEditMagnitude.h"

namespace zarvo {

QString toString(AnalyticsEditMagnitude value)
{
    switch (value) {
    case AnalyticsEditMagnitude::none:
        return QStringLiteral("none");
    case AnalyticsEditMagnitude::light:
        return QStringLiteral("light");
    case AnalyticsEditMagnitude::heavy:
        return QStringLiteral("heavy");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return {};
}

std::optional<AnalyticsEditMagnitude> analyticsEditMagnitudeFromString(const QString &raw)
{
    for (const AnalyticsEditMagnitude value : kAllAnalyticsEditMagnitudes) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace zarvo
