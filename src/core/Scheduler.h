#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QPointer>
#include <compare>
#include <functional>

namespace zarvo {

// Identifies one scheduled timer. The default value names no timer.
struct TimerId {
    quint64 value = 0;

    [[nodiscard]] bool isValid() const { return value != 0; }
    auto operator<=>(const TimerId &) const = default;
};

// Timers and the clock they run by, as one injectable object: a store that needs both takes a
// Scheduler& and cannot end up reading one clock while its timers run on another. Production code
// uses QtScheduler; tests use VirtualScheduler and move time by hand.
//
// A Scheduler belongs to one thread (the main thread in the application): schedule and cancel
// it there, and its callbacks run there, from the event loop, never from inside schedule().
//
// Timers with a context object are tied to it: once the context is destroyed the callback never
// runs again and the timer is gone. Give a context whenever the callback reaches into an object
// that may die first; a timer without one (or with a null context) runs as long as the Scheduler
// lives. A callback may
// schedule and cancel timers, itself included.
class Scheduler : public Clock {
public:
    using Callback = std::function<void()>;

    // Runs the callback once, after at least delayMs (a negative delay counts as 0).
    TimerId schedule(qint64 delayMs, Callback callback);
    TimerId schedule(qint64 delayMs, QObject *context, Callback callback);

    // Runs the callback every intervalMs (at least 1 ms) until cancelled. The first run comes one
    // interval from now.
    TimerId scheduleRepeating(qint64 intervalMs, Callback callback);
    TimerId scheduleRepeating(qint64 intervalMs, QObject *context, Callback callback);

    // Stops a timer so its callback never runs again. Unknown, fired or already cancelled ids are
    // ignored, as is a cancel from inside the timer's own single-shot callback.
    virtual void cancel(TimerId id) = 0;

    // Whether the timer will still run (a single-shot timer stops being active as its callback
    // starts).
    [[nodiscard]] virtual bool isActive(TimerId id) const = 0;

protected:
    struct Request {
        qint64 intervalMs = 0;
        bool repeating = false;
        bool hasContext = false;
        QPointer<QObject> context;
        Callback callback;
    };
    virtual TimerId start(Request request) = 0;
};

} // namespace zarvo
