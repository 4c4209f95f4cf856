#pragma once

#include "models/Draft.h"

#include <QDateTime>
#include <QStringList>

namespace zarvo {

// What the views of scheduled drafts may say about a schedule: whether the user approved it
// and what holds it back. Neither is read from the draft file, which any process may write: the
// approval is the flag together with a tag that verifies for the draft as it stands, and the
// reasons are worked out from that approval, the send time, the quiet hours and what the
// scheduled sends saw in this run. Implemented by the scheduled-send controller. Main thread.
class ScheduleStatusSource {
public:
    virtual ~ScheduleStatusSource() = default;
    // The user approved this draft's schedule with a hold (flag and verifying tag).
    [[nodiscard]] virtual bool scheduleApproved(const Draft &draft) const = 0;
    // Every reason that holds the scheduled, unsent draft back as of `now`, given whether its
    // schedule is approved: their file values ("needs_approval", "stale", "quiet_hours",
    // "send_failed"), in that order. Empty for a draft that goes out at its time.
    [[nodiscard]] virtual QStringList holdReasons(
        const Draft &draft, bool approved, const QDateTime &now) const = 0;
};

} // namespace zarvo
