#pragma once

#include "core/AtomicFile.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zarvo {

// One thread of its own that runs the writes of a single file in the order they are handed in,
// where each write carries the whole state: a write handed in while an earlier one still waits
// replaces it (the latest state wins, nothing is lost because it holds everything the skipped one
// did). The write that is running is never interrupted.
//
// The owner hands in jobs from one thread. `finished` (optional) runs on the writer's thread after
// each job, with the job's number; the owner posts it home and asks latestResult() there.
// Destroying the writer runs what is still waiting and joins the thread.
class OrderedWriter {
public:
    using Job = std::function<FileWriteResult()>;

    struct Finished {
        std::uint64_t sequence = 0; // 1 for the first job handed in
        FileWriteResult result;
    };

    explicit OrderedWriter(std::function<void(std::uint64_t sequence)> finished = {});
    ~OrderedWriter();

    OrderedWriter(const OrderedWriter &) = delete;
    OrderedWriter &operator=(const OrderedWriter &) = delete;

    // Queues the job in place of the one waiting, if any; returns its number.
    std::uint64_t submit(Job job);
    // Blocks until no job waits or runs.
    void flush();
    // The newest finished job, none before the first.
    [[nodiscard]] std::optional<Finished> latestResult() const;
    // True when no job waits or runs.
    [[nodiscard]] bool isIdle() const;

private:
    void run();

    std::function<void(std::uint64_t)> m_finished;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    Job m_pending;
    std::uint64_t m_pendingSequence = 0;
    std::uint64_t m_lastSequence = 0;
    bool m_running = false;
    bool m_stopping = false;
    std::optional<Finished> m_latest;
    std::thread m_thread;
};

} // namespace zarvo
