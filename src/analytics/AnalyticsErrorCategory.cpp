/*
 * Gives failure categories their raw text and reads it back by trying each listed category through
 * toString, so both directions share one set of spellings.
 */
#include "analytics/AnalyticsErrorCategory.h"

namespace zarvo {

QString toString(AnalyticsErrorCategory value)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a category added without its text.
    switch (value) {
    case AnalyticsErrorCategory::missingBinary:
        return QStringLiteral("missing_binary");
    case AnalyticsErrorCategory::fullDiskAccess:
        return QStringLiteral("full_disk_access");
    case AnalyticsErrorCategory::missingAPIKey:
        return QStringLiteral("missing_api_key");
    case AnalyticsErrorCategory::timeout:
        return QStringLiteral("timeout");
    case AnalyticsErrorCategory::network:
        return QStringLiteral("network");
    case AnalyticsErrorCategory::localIO:
        return QStringLiteral("local_io");
    case AnalyticsErrorCategory::invalidResponse:
        return QStringLiteral("invalid_response");
    case AnalyticsErrorCategory::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

std::optional<AnalyticsErrorCategory> analyticsErrorCategoryFromString(const QString &raw)
{
    for (const AnalyticsErrorCategory value : kAllAnalyticsErrorCategories) {
        if (toString(value) == raw)
            return value;
    }
    // "Timeout" ends up here because of its capital, and the caller has to choose its own
    // fallback.
    return std::nullopt;
}

} // namespace zarvo
