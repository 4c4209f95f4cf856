/*
 * Passes one answer from resume() to waitUntil(), with m_done under the lock deciding which came
 * first. After a timeout the waiter returns m_answer as it stands, and later resume() calls return
 * false.
 */
#include "imessage/ResumeOnce.h"

namespace zarvo {

bool ResumeOnce::resume(Answer answer)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_done)
            return false;
        m_done = true;
        m_answer = std::move(answer);
    }
    m_resumed.notify_all();
    return true;
}

ResumeOnce::Answer ResumeOnce::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Testing m_done also covers an answer that arrived before the wait began.
    m_resumed.wait_until(guard, deadline, [this] { return m_done; });
    m_done = true; // a completion after the deadline is discarded
    return m_answer;
}

} // namespace zarvo
