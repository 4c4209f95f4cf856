#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace zarvo {

// The time as the application sees it. Code that reads the time takes a Clock (usually through
// its Scheduler, which is also a Clock) so that tests can run it on virtual time.
class Clock {
public:
    virtual ~Clock() = default;

    // The wall-clock time, in UTC. It may jump (the user changes the system time).
    [[nodiscard]] virtual QDateTime now() const = 0;

    // Milliseconds on a monotonic clock from an arbitrary origin fixed for this Clock. Never goes
    // back, whatever happens to the wall clock; use it to measure durations.
    [[nodiscard]] virtual qint64 elapsedMs() const = 0;
};

} // namespace zarvo
