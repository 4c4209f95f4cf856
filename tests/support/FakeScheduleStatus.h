#pragma once

#include "models/ApprovalVerifier.h"
#include "models/ScheduleStatusSource.h"

#include <QHash>

namespace zarvo::test {

// The views' answers about schedules, as the scheduled sends give them: the approval is the flag
// with a tag the verifier accepts; waiting for it is a reason, and a test adds the reasons the
// time or the run would give, by draft id.
class FakeScheduleStatus final : public ScheduleStatusSource {
public:
    explicit FakeScheduleStatus(const ApprovalVerifier &approvals)
        : m_approvals(approvals)
    {
    }

    QHash<QString, QStringList> moreReasons;

    bool scheduleApproved(const Draft &draft) const override
    {
        return draft.isScheduleAuthenticallyApproved(m_approvals);
    }
    QStringList holdReasons(const Draft &draft, bool approved, const QDateTime &) const override
    {
        if (!draft.scheduled_send_at || draft.sent_at)
            return {};
        QStringList reasons;
        if (!approved)
            reasons << QStringLiteral("needs_approval");
        return reasons + moreReasons.value(draft.id);
    }

private:
    const ApprovalVerifier &m_approvals;
};

} // namespace zarvo::test
