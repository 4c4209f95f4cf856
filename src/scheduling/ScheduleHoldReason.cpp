/*
 * Turns a hold reason into its stored text and its user-facing sentence, and finds the reason
 * again by comparing stored text with what toString gives, so both directions share one table.
 */
#include "scheduling/ScheduleHoldReason.h"

namespace zarvo {

QString toString(ScheduleHoldReason reason)
{
    switch (reason) {
    case ScheduleHoldReason::NeedsApproval:
        return QStringLiteral("needs_approval");
    case ScheduleHoldReason::Stale:
        return QStringLiteral("stale");
    case ScheduleHoldReason::QuietHours:
        return QStringLiteral("quiet_hours");
    case ScheduleHoldReason::SendFailed:
        return QStringLiteral("send_failed");
    }
    // Reached only with a value outside the enum, such as one made by a cast.
    return QStringLiteral("needs_approval");
}

std::optional<ScheduleHoldReason> scheduleHoldReasonFromString(const QString &raw)
{
    // The comparison is exact: "stale" gives Stale, "Stale" gives nullopt. A reason left out of
    // kAllScheduleHoldReasons is never found here.
    for (ScheduleHoldReason reason : kAllScheduleHoldReasons) {
        if (toString(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

QString holdSentence(ScheduleHoldReason reason)
{
    switch (reason) {
    case ScheduleHoldReason::NeedsApproval:
        return QStringLiteral("It needs your approval before sending.");
    case ScheduleHoldReason::Stale:
        return QStringLiteral("The scheduled time is too far in the past \u2014 it wasn't sent.");
    case ScheduleHoldReason::QuietHours:
        return QStringLiteral("It's quiet hours \u2014 it wasn't sent.");
    case ScheduleHoldReason::SendFailed:
        return QStringLiteral("Sending kept failing.");
    }
    return {};
}

} // namespace zarvo
