/*
 * Passes jobs from submit() to one worker thread through a single pending slot guarded by m_mutex.
 * The worker sleeps on m_wake, empties the slot, runs the job unlocked and stores its result;
 * m_idle then wakes flush().
 */
#include "core/OrderedWriter.h"

#include <utility>

namespace zarvo {

// m_thread is declared last, so the mutex and fields run() uses exist before it starts.
OrderedWriter::OrderedWriter(std::function<void(std::uint64_t sequence)> finished)
    : m_finished(std::move(finished))
    , m_thread([this] { run(); })
{
}

OrderedWriter::~OrderedWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::uint64_t OrderedWriter::submit(Job job)
{
    std::uint64_t sequence = 0;
    {
        std::lock_guard lock(m_mutex);
        sequence = ++m_lastSequence;
        // With job 1 running, submitting 2 and then 3 drops 2, so the finished numbers go 1, 3.
        m_pending = std::move(job);
        m_pendingSequence = sequence;
    }
    m_wake.notify_all();
    return sequence;
}

void OrderedWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_running; });
}

std::optional<OrderedWriter::Finished> OrderedWriter::latestResult() const
{
    std::lock_guard lock(m_mutex);
    return m_latest;
}

bool OrderedWriter::isIdle() const
{
    std::lock_guard lock(m_mutex);
    return !m_pending && !m_running;
}

void OrderedWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_pending; });
        // Checked before m_stopping, so a job waiting at destruction still runs.
        if (!m_pending) {
            if (m_stopping)
                return;
            continue;
        }
        Job job = std::exchange(m_pending, Job {});
        const std::uint64_t sequence = m_pendingSequence;
        m_running = true;
        lock.unlock();
        FileWriteResult result = job();
        job = {};
        lock.lock();
        m_latest = Finished { sequence, std::move(result) };
        m_running = false;
        const bool idle = !m_pending;
        if (m_finished) {
            // Unlocked so that the callback can call latestResult() without deadlock.
            lock.unlock();
            m_finished(sequence);
            lock.lock();
        }
        if (idle)
            m_idle.notify_all();
    }
}

} // namespace zarvo
