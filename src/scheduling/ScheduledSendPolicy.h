#pragma once

#include "models/ApprovalVerifier.h"
#include "models/Draft.h"
#include "scheduling/ScheduleHoldReason.h"
#include "preferences/QuietHours.h"

#include <QDateTime>
#include <QList>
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

// Every reason that holds a scheduled, unsent draft back as of `now`, in the order of the enum,
// for the views to show beside its time; none for a draft without a send time or already sent.
// Nothing is taken from the draft's stored hold reason. A schedule not approved needs approval.
// Unless an approved draft was asked to go out now: a time more than 36 hours past is stale, and
// the quiet hours hold a due draft while `now` lies inside them and a draft not yet due whose
// time lies inside them (it will wait for their end). `failedRepeatedly`: automatic sends of it
// failed often enough in this run to say so.
[[nodiscard]] QList<ScheduleHoldReason> holdReasons(const Draft &draft, const QDateTime &now,
    const QuietHours &quietHours, bool approved, bool failedRepeatedly);

} // namespace ScheduledSendPolicy
} // namespace zarvo
