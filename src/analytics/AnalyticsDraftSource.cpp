/*
 * Converts draft sources to their raw text and back; the reverse lookup runs through toString, so
 * the switch is the one place here where the spellings live.
 */
#include "analytics/AnalyticsDraftSource.h"

namespace zarvo {

QString toString(AnalyticsDraftSource value)
{
    switch (value) {
    case AnalyticsDraftSource::ui:
        return QStringLiteral("ui");
    case AnalyticsDraftSource::firstPartyDirect:
        return QStringLiteral("first_party_direct");
    case AnalyticsDraftSource::assistant:
        return QStringLiteral("assistant");
    case AnalyticsDraftSource::lab:
        return QStringLiteral("lab");
    case AnalyticsDraftSource::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

std::optional<AnalyticsDraftSource> analyticsDraftSourceFromString(const QString &raw)
{
    for (const AnalyticsDraftSource value : kAllAnalyticsDraftSources) {
        if (toString(value) == raw)
            return value;
    }
    // Unrecognised text gives nullopt, not the unknown enumerator, which only the exact text
    // "unknown" yields.
    return std::nullopt;
}

} // namespace zarvo
