/*
 * Converts an operation's outcome to its raw text and back; parsing compares the input with
 * toString of each listed value, so both directions share one spelling.
 */
#include "analytics/AnalyticsResult.h"

namespace zarvo {

QString toString(AnalyticsResult value)
{
    switch (value) {
    case AnalyticsResult::success:
        return QStringLiteral("success");
    case AnalyticsResult::failure:
        return QStringLiteral("failure");
    }
    return {};
}

std::optional<AnalyticsResult> analyticsResultFromString(const QString &raw)
{
    for (const AnalyticsResult value : kAllAnalyticsResults) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace zarvo
