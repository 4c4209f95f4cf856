#include "core/Debouncer.h"

#include <utility>

namespace zarvo {

Debouncer::Debouncer(Scheduler &scheduler, qint64 quietMs, std::function<void()> action)
    : m_scheduler(scheduler)
    , m_quietMs(quietMs)
    , m_action(std::move(action))
{
}

Debouncer::~Debouncer()
{
    cancel();
}

void Debouncer::trigger()
{
    cancel();
    m_pending = m_scheduler.schedule(m_quietMs, [this] { fire(); });
}

void Debouncer::cancel()
{
    if (m_pending.isValid())
        m_scheduler.cancel(std::exchange(m_pending, TimerId {}));
}

bool Debouncer::isPending() const
{
    return m_pending.isValid();
}

void Debouncer::fire()
{
    m_pending = {};
    // A copy, so the action may destroy this Debouncer (and with it m_action) while it runs.
    if (auto action = m_action)
        action();
}

} // namespace zarvo
