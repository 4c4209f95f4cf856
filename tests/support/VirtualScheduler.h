#pragma once

#include "core/Scheduler.h"
#include "support/VirtualClock.h"

#include <map>
#include <optional>

namespace zarvo {

// A Scheduler on virtual time. Nothing runs until advance(): it moves the clock to each due timer
// in turn (earliest first, timers due at the same moment in the order they were scheduled), runs
// it, and goes on until the target time, so timers scheduled by callbacks run too when they fall
// due within the step. Timers follow the monotonic time; setNow() moves the wall time alone.
class VirtualScheduler : public Scheduler {
public:
    explicit VirtualScheduler(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));

    [[nodiscard]] QDateTime now() const override { return m_clock.now(); }
    [[nodiscard]] qint64 elapsedMs() const override { return m_clock.elapsedMs(); }
    void setNow(const QDateTime &now) { m_clock.setNow(now); }

    // Moves time forward by ms (negative counts as 0), running every timer that falls due.
    void advance(qint64 ms);
    // Runs what is due now without moving time.
    void runDue() { advance(0); }

    void cancel(TimerId id) override;
    [[nodiscard]] bool isActive(TimerId id) const override;

    // Timers still to run (those whose context died are not counted).
    [[nodiscard]] int pendingCount() const;
    // Milliseconds until the next live timer is due, if any.
    [[nodiscard]] std::optional<qint64> msUntilNext() const;

protected:
    TimerId start(Request request) override;

private:
    struct Entry {
        qint64 dueMs = 0;
        quint64 order = 0;
        Request request;
    };
    [[nodiscard]] bool isLive(const Entry &entry) const;

    VirtualClock m_clock;
    quint64 m_lastId = 0;
    quint64 m_lastOrder = 0;
    std::map<quint64, Entry> m_timers;
};

} // namespace zarvo
