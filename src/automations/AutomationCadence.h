#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The repeat unit of an automation; the raw values are the file's values.
enum class AutomationCadence { daily, weekly, biweekly, monthly, quarterly, yearly };

inline constexpr std::array<AutomationCadence, 6> kAllAutomationCadences { AutomationCadence::daily,
    AutomationCadence::weekly, AutomationCadence::biweekly, AutomationCadence::monthly,
    AutomationCadence::quarterly, AutomationCadence::yearly };

// "daily", "weekly", "biweekly", "monthly", "quarterly", "yearly".
[[nodiscard]] QString toString(AutomationCadence cadence);
// Exactly one of the raw values; anything else is none.
[[nodiscard]] std::optional<AutomationCadence> automationCadenceFromString(const QString &raw);
// The two weekday-schedule cadences.
[[nodiscard]] bool isWeekly(AutomationCadence cadence);

// The user's approval of an automation; absent in a file counts as not approved.
enum class AutomationApprovalStatus { approved, pending };

[[nodiscard]] QString toString(AutomationApprovalStatus status);
[[nodiscard]] std::optional<AutomationApprovalStatus> automationApprovalStatusFromString(const QString &raw);

} // namespace zarvo
