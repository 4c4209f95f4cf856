/*
 * Gives the two messaging transports their raw texts and parses them by comparing with toString,
 * so a value absent from kAllAnalyticsTransportNames could be written but not parsed.
 */
#include "analytics/AnalyticsTransportName.h"

namespace zarvo {

QString toString(AnalyticsTransportName value)
{
    switch (value) {
    case AnalyticsTransportName::imessage:
        return QStringLiteral("imessage");
    case AnalyticsTransportName::whatsapp:
        return QStringLiteral("whatsapp");
    }
    return {};
}

std::optional<AnalyticsTransportName> analyticsTransportNameFromString(const QString &raw)
{
    for (const AnalyticsTransportName value : kAllAnalyticsTransportNames) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace zarvo
