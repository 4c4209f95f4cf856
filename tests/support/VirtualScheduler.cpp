/*
 * Keeps timers in a map keyed by id and runs them from advance(), which picks the earliest due
 * entry, moves the clock to it and calls it. Callbacks may start or cancel timers, so the search
 * begins afresh after each one.
 */
#include "support/VirtualScheduler.h"

#include <algorithm>
#include <utility>

namespace zarvo {

VirtualScheduler::VirtualScheduler(QDateTime start)
    : m_clock(std::move(start))
{
}

TimerId VirtualScheduler::start(Request request)
{
    const TimerId id { ++m_lastId };
    const qint64 due = m_clock.elapsedMs() + request.intervalMs;
    m_timers.emplace(id.value, Entry { due, ++m_lastOrder, std::move(request) });
    return id;
}

void VirtualScheduler::cancel(TimerId id)
{
    m_timers.erase(id.value);
}

bool VirtualScheduler::isLive(const Entry &entry) const
{
    // A request that never had a context is live as long as its entry exists; one that had a
    // context stops being live once that context is gone.
    return !entry.request.hasContext || entry.request.context;
}

bool VirtualScheduler::isActive(TimerId id) const
{
    const auto it = m_timers.find(id.value);
    return it != m_timers.end() && isLive(it->second);
}

int VirtualScheduler::pendingCount() const
{
    return int(
        std::count_if(m_timers.begin(), m_timers.end(), [this](const auto &e) { return isLive(e.second); }));
}

std::optional<qint64> VirtualScheduler::msUntilNext() const
{
    std::optional<qint64> next;
    for (const auto &[id, entry] : m_timers) {
        if (isLive(entry) && (!next || entry.dueMs < *next))
            next = entry.dueMs;
    }
    if (next)
        return *next - m_clock.elapsedMs();
    return std::nullopt;
}

void VirtualScheduler::advance(qint64 ms)
{
    const qint64 target = m_clock.elapsedMs() + std::max<qint64>(ms, 0);
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            const Entry &e = it->second;
            if (e.dueMs <= target
                && (next == m_timers.end()
                    || std::pair(e.dueMs, e.order) < std::pair(next->second.dueMs, next->second.order)))
                next = it;
        }
        if (next == m_timers.end())
            break;
        m_clock.advance(next->second.dueMs - m_clock.elapsedMs());
        if (!isLive(next->second)) {
            m_timers.erase(next);
            continue;
        }
        Scheduler::Callback callback;
        // The entry is rescheduled or erased before the callback runs, so the callback may cancel
        // its own timer. A repeating timer counts from its previous due time: started at 0 with
        // interval 100, advance(250) runs it at 100 and 200 and leaves it due at 300.
        if (next->second.request.repeating) {
            next->second.dueMs += next->second.request.intervalMs;
            next->second.order = ++m_lastOrder;
            callback = next->second.request.callback;
        } else {
            callback = std::move(next->second.request.callback);
            m_timers.erase(next);
        }
        callback();
    }
    // Covers the stretch after the last due timer, 50 ms in that example.
    m_clock.advance(target - m_clock.elapsedMs());
}

} // namespace zarvo
