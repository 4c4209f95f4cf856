#pragma once

#include "imessage/IDSLookup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace zarvo {

// Hands one answer to one waiting thread exactly once: the first resume() wins, later ones
// (a second completion, a completion after the wait gave up) change nothing. Shared between the
// waiter and the completion, so a late completion finds a live object.
class ResumeOnce {
public:
    using Answer = std::optional<IDSLookup::StatusMap>;

    // True when this call delivered the answer.
    bool resume(Answer answer);

    // Blocks until an answer was delivered or `deadline` passed; at the deadline the answer
    // becomes nothing (as though resumed with nothing) unless one came first.
    [[nodiscard]] Answer waitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex m_lock;
    std::condition_variable m_resumed;
    bool m_done = false;
    Answer m_answer;
};

} // namespace zarvo
