#pragma once

#include "models/ApprovalVerifier.h"
#include "models/Draft.h"
#include "scheduling/ScheduleHoldReason.h"
#include "preferences/QuietHours.h"

#include <QDateTime>
#include <optional>

namespace zarvo {

// What one pass of the scheduled sends does with one draft.
struct ScheduledSendDecision {
    enum class Action {
        Skip, // not scheduled, already sent, unreadable time, in flight, sent by us, or not due
        Hold, // write the hold reason and tell the user
        Fire, // send it now
    };
    Action action = Action::Skip;
    std::optional<ScheduleHoldReason> reason; // for Hold

    static ScheduledSendDecision skip() { return {}; }
    static ScheduledSendDecision hold(ScheduleHoldReason reason) { return { Action::Hold, reason }; }
    static ScheduledSendDecision fire() { return { Action::Fire, std::nullopt }; }
    bool operator==(const ScheduledSendDecision &) const = default;
};

// The rules by which a scheduled draft goes out by itself. Stateless.
namespace ScheduledSendPolicy {

// A draft more than this late (and not asked to go out now) is held as stale.
inline constexpr qint64 kMaxLatenessMs = 36LL * 3600 * 1000;

// In order: a draft without a send time, already sent, with a time that is not ISO-8601, whose
// send is running or that this controller already sent is skipped. A schedule that is not
// authentically approved is held as needing approval, due or not. An approved draft the user
// asked to send now fires whatever its time. Otherwise a draft fires from its send time on
// (exactly at it included), unless it is more than 36 hours late (held as stale) or the pass
// falls inside the quiet hours (held; the window is judged by `now`, not by the send time).
[[nodiscard]] ScheduledSendDecision decide(const Draft &draft, const QDateTime &now,
    const QuietHours &quietHours, const ApprovalVerifier &approvals, bool inFlight, bool alreadySent);

} // namespace ScheduledSendPolicy
} // namespace zarvo
