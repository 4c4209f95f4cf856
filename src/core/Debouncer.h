#pragma once

#include "core/Scheduler.h"

#include <functional>

namespace zarvo {

// Runs an action once after a quiet period: every trigger() restarts the countdown, so a burst of
// triggers closer together than the quiet period gives one run, quietMs after the last of them.
// Destroying the Debouncer (or cancel()) drops a pending run. The action may trigger() again or
// destroy the Debouncer. The Scheduler must outlive the Debouncer.
class Debouncer {
public:
    Debouncer(Scheduler &scheduler, qint64 quietMs, std::function<void()> action);
    ~Debouncer();

    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void trigger();
    void cancel();
    [[nodiscard]] bool isPending() const;
    [[nodiscard]] qint64 quietMs() const { return m_quietMs; }

private:
    void fire();

    Scheduler &m_scheduler;
    qint64 m_quietMs;
    std::function<void()> m_action;
    TimerId m_pending;
};

} // namespace zarvo
