#pragma once

#include <QDateTime>

namespace zarvo {

// The nightly window in which scheduled sends and birthday nudges hold back. Minutes count
// from local midnight. A start later than the end is a window across midnight (21:00 to 08:00
// covers the night); a start equal to the end is no window at all.
struct QuietHours {
    bool enabled = true;
    int startMinute = 21 * 60;
    int endMinute = 8 * 60;

    // Enabled and with a start that differs from the end.
    [[nodiscard]] bool inForce() const { return enabled && startMinute != endMinute; }

    // Whether the minute of the day lies inside the window: [start, end) for a day window,
    // [start, midnight) and [midnight, end) for one across midnight. Never while not in force.
    [[nodiscard]] bool contains(int minuteOfDay) const;

    // The local time's minute of the day, 0 to 1439.
    [[nodiscard]] static int minuteOfDay(const QDateTime &time);

    bool operator==(const QuietHours &) const = default;
};

} // namespace zarvo
