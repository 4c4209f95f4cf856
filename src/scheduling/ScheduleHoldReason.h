#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// Why a scheduled draft was not sent by itself; written into the draft's schedule_hold_reason
// and shown by the Schedule pane and the review bubble.
enum class ScheduleHoldReason {
    NeedsApproval, // "needs_approval": the schedule is not authentically approved
    Stale, // "stale": more than 36 hours past its time
    QuietHours, // "quiet_hours": due inside the quiet hours
    SendFailed, // "send_failed": automatic sends failed three times in this run
};

inline constexpr std::array<ScheduleHoldReason, 4> kAllScheduleHoldReasons {
    ScheduleHoldReason::NeedsApproval, ScheduleHoldReason::Stale, ScheduleHoldReason::QuietHours,
    ScheduleHoldReason::SendFailed
};

QString toString(ScheduleHoldReason reason);
std::optional<ScheduleHoldReason> scheduleHoldReasonFromString(const QString &raw);

// The sentence the hold's notification gives for the reason.
QString holdSentence(ScheduleHoldReason reason);

} // namespace zarvo
