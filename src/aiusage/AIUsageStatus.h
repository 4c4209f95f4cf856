#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The outcome of one language-model call. The raw values are stored in ai-usage.json. The
// application itself writes only Ok and BlockedByBudget; the other two are accepted when read.
enum class AIUsageStatus {
    Ok, // "ok"
    Error, // "error"
    Cancelled, // "cancelled"
    BlockedByBudget, // "blocked_by_budget"
};

QString toString(AIUsageStatus status);
std::optional<AIUsageStatus> aiUsageStatusFromString(const QString &raw);

} // namespace zarvo
