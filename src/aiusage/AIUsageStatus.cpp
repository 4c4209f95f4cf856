/*
 * Converts a call's outcome to and from its stored text; reading compares against the words that
 * writing produces, so each spelling exists only once.
 */
#include "aiusage/AIUsageStatus.h"

namespace zarvo {

QString toString(AIUsageStatus status)
{
    switch (status) {
    case AIUsageStatus::Ok:
        return QStringLiteral("ok");
    case AIUsageStatus::Error:
        return QStringLiteral("error");
    case AIUsageStatus::Cancelled:
        return QStringLiteral("cancelled");
    case AIUsageStatus::BlockedByBudget:
        return QStringLiteral("blocked_by_budget");
    }
    return {};
}

// The match is exact and case-sensitive: "ok" gives Ok, while "OK" or an empty text gives no
// value.
std::optional<AIUsageStatus> aiUsageStatusFromString(const QString &raw)
{
    for (AIUsageStatus status :
        { AIUsageStatus::Ok, AIUsageStatus::Error, AIUsageStatus::Cancelled, AIUsageStatus::BlockedByBudget }) {
        if (raw == toString(status))
            return status;
    }
    return std::nullopt;
}

} // namespace zarvo
