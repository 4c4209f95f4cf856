#pragma once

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

// nextOccurrence "yyyy-MM-dd"; nothing when it does not parse.
[[nodiscard]] std::optional<QDateTime> scheduledFireDate(
    const QString &nextOccurrence, int defaultMinute, const QuietHours &quiet);

} // namespace BirthdaySchedule
} // namespace zarvo
