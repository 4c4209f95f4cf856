#pragma once

#include "automations/AutomationCadence.h"

#include <QDateTime>
#include <QList>

namespace zarvo {

class LocalCalendar;
struct MessageAutomation;

// The calendar arithmetic of automations, in the calendar it is given (the user's zone and first
// weekday): one cadence step, the next due date after a run with missed runs skipped, and the
// weekday schedule of the weekly cadences. Pure: nothing is changed.
namespace AutomationRecurrence {

inline constexpr int kMaxCatchUpSteps = 36;
inline constexpr int kWeeklyScanDays = 420;

// One step of the cadence later (1, 7 or 14 days; 1 or 3 months; 1 year); after + 86400 s when
// the calendar gives no date, so never `after` itself.
[[nodiscard]] QDateTime nextRun(AutomationCadence cadence, const QDateTime &after, const LocalCalendar &calendar);

// The next due date of the automation after the run due at `after`, strictly later than `now`
// unless 36 catch-up steps did not reach it.
[[nodiscard]] QDateTime nextFutureRun(
    const MessageAutomation &automation, const QDateTime &after, const QDateTime &now, const LocalCalendar &calendar);

// The first allowed weekday, at the time of day of `after`, later than both `after` and `now`, in
// a week whose distance from the anchor's week is a multiple of `interval`.
[[nodiscard]] QDateTime nextWeeklyRun(const QDateTime &after, const QDateTime &now, const LocalCalendar &calendar,
    int interval, const QList<int> &weekdays, const QDateTime &anchor);

} // namespace AutomationRecurrence
} // namespace zarvo
