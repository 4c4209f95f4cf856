/*
 * Judges a scheduled draft in two ways from the same limits: decide picks one action for a pass
 * and stops at the first rule that applies, while holdReasons gathers the reasons side by side for
 * display. Both work only from their arguments, so a change to the lateness or quiet-hours rule
 * has to be made in both to keep them in agreement.
 */
#include "scheduling/ScheduledSendPolicy.h"

namespace zarvo::ScheduledSendPolicy {

ScheduledSendDecision decide(const Draft &draft, const QDateTime &now, const QuietHours &quietHours,
    const ApprovalVerifier &approvals, bool inFlight, bool alreadySent)
{
    if (!draft.scheduled_send_at || draft.sent_at)
        return ScheduledSendDecision::skip();
    const std::optional<QDateTime> sendAt = Draft::parseISO(*draft.scheduled_send_at);
    if (!sendAt)
        return ScheduledSendDecision::skip();
    if (inFlight || alreadySent)
        return ScheduledSendDecision::skip();
    if (!draft.isScheduleAuthenticallyApproved(approvals))
        return ScheduledSendDecision::hold(ScheduleHoldReason::NeedsApproval);
    // Tested after approval, so asking to send now can't bypass it, but before the time rules,
    // which it does bypass.
    if (draft.override_send == true)
        return ScheduledSendDecision::fire();
    // Positive when late: due 10:00 and now 10:05 gives 300000. Exactly 36 hours late isn't over
    // the limit and can still fire.
    const qint64 lateMs = sendAt->msecsTo(now);
    if (lateMs < 0)
        return ScheduledSendDecision::skip();
    if (lateMs > kMaxLatenessMs)
        return ScheduledSendDecision::hold(ScheduleHoldReason::Stale);
    if (quietHours.contains(QuietHours::minuteOfDay(now)))
        return ScheduledSendDecision::hold(ScheduleHoldReason::QuietHours);
    return ScheduledSendDecision::fire();
}

QList<ScheduleHoldReason> holdReasons(const Draft &draft, const QDateTime &now, const QuietHours &quietHours,
    bool approved, bool failedRepeatedly)
{
    QList<ScheduleHoldReason> reasons;
    if (!draft.scheduled_send_at || draft.sent_at)
        return reasons;
    if (!approved)
        reasons << ScheduleHoldReason::NeedsApproval;
    const std::optional<QDateTime> sendAt = Draft::parseISO(*draft.scheduled_send_at);
    // An unreadable time yields no time-based reason, though missing approval and repeated failure
    // are still listed.
    if (sendAt && !(approved && draft.override_send == true)) {
        const qint64 lateMs = sendAt->msecsTo(now);
        if (lateMs > kMaxLatenessMs)
            reasons << ScheduleHoldReason::Stale;
        else if (quietHours.contains(QuietHours::minuteOfDay(lateMs >= 0 ? now : *sendAt)))
            reasons << ScheduleHoldReason::QuietHours;
    }
    if (failedRepeatedly)
        reasons << ScheduleHoldReason::SendFailed;
    return reasons;
}

} // namespace zarvo::ScheduledSendPolicy
