#pragma once

#include "core/LocalCalendar.h"
#include "preferences/QuietHours.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace zarvo {

// When a scheduled birthday text is proposed: the birthday's local day at the default send
// minute (a wall-clock time of day), or at the end of quiet hours when that minute falls inside them (the start counts as
// inside, the end does not). The time stays on the birthday itself and is never compared with
// now. Pure.
namespace BirthdaySchedule {

// nextOccurrence "yyyy-MM-dd"; nothing when it does not parse. The wall-clock time is resolved in
// the calendar's zone: a time that the day's clock change skips gives the first time after the
// gap, a time that occurs twice its first occurrence.
[[nodiscard]] std::optional<QDateTime> scheduledFireDate(const QString &nextOccurrence, int defaultMinute,
    const QuietHours &quiet, const LocalCalendar &calendar = LocalCalendar::current());

} // namespace BirthdaySchedule
} // namespace zarvo
