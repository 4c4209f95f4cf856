#pragma once

#include "core/LocalCalendar.h"

#include <QDateTime>
#include <QSet>

namespace zarvo {

// The weekly window in which the Work/Personal filter switches itself on. Weekdays use the
// calendar's numbering, 1 = Sunday ... 7 = Saturday; minutes count from midnight and the window
// is open up to, not including, its end minute.
struct WorkPersonalSchedule {
    bool isOn = false;
    QSet<int> weekdays;
    int startMinutes = 0;
    int endMinutes = 0;

    bool operator==(const WorkPersonalSchedule &) const = default;

    // Off, Monday to Friday, 09:00 to 17:00: the schedule of a store that has none saved.
    [[nodiscard]] static WorkPersonalSchedule weekdaysDefault();

    // Whether the window is open at the instant, read in the calendar. An end before the start
    // is a window across midnight; its part after midnight belongs to the next day and is open
    // only when that day is one of the weekdays. Equal start and end are never open.
    [[nodiscard]] bool isActive(const QDateTime &date, const LocalCalendar &calendar) const;
};

} // namespace zarvo
