/*
 * Checks a writer that runs submitted jobs one at a time off the calling thread and keeps only the
 * newest of those waiting. Two tests hold the first job at a gate, so that later submissions must
 * queue behind it; the other flushes after each submission, so that none is replaced.
 */
#include "core/OrderedWriter.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace zarvo;

namespace {

FileWriteResult ok()
{
    FileWriteResult r;
    r.ok = true;
    return r;
}

FileWriteResult failed(const char *text)
{
    FileWriteResult r;
    r.error = QString::fromLatin1(text);
    return r;
}

// Records the order in which jobs ran.
struct Trace {
    std::mutex mutex;
    std::vector<int> ran;

    // The job copies its result but points back to this Trace, which must therefore outlive the
    // writer that runs it.
    OrderedWriter::Job job(int id, FileWriteResult result = ok())
    {
        return [this, id, result] {
            std::lock_guard lock(mutex);
            ran.push_back(id);
            return result;
        };
    }
};

} // namespace

TEST(OrderedWriter, AJobWaitingBehindARunningOneIsReplacedByTheNewest)
{
    Trace trace;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    OrderedWriter writer;

    writer.submit([&] {
        started.set_value();
        gate.wait();
        std::lock_guard lock(trace.mutex);
        trace.ran.push_back(1);
        return ok();
    });
    started.get_future().wait(); // the first is running: the next ones wait behind it
    writer.submit(trace.job(2));
    writer.submit(trace.job(3));
    // Takes the place of job 3, which had replaced job 2; its failure marks the latest result as
    // its own.
    const std::uint64_t last = writer.submit(trace.job(4, failed("disk full")));
    EXPECT_FALSE(writer.isIdle());
    release.set_value();
    writer.flush();

    EXPECT_TRUE(writer.isIdle());
    EXPECT_EQ(trace.ran, (std::vector<int> { 1, 4 }));
    const std::optional<OrderedWriter::Finished> latest = writer.latestResult();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->sequence, last);
    // Replaced jobs use up sequence numbers too: four submissions give 4, though two jobs ran.
    EXPECT_EQ(last, 4u);
    EXPECT_FALSE(latest->result.ok);
    EXPECT_EQ(latest->result.error, "disk full");
}

TEST(OrderedWriter, JobsHandedInAfterEachFlushAllRunInOrder)
{
    Trace trace;
    std::mutex mutex;
    std::vector<std::uint64_t> finished;
    OrderedWriter writer([&](std::uint64_t sequence) {
        std::lock_guard lock(mutex);
        finished.push_back(sequence);
    });
    EXPECT_FALSE(writer.latestResult());
    for (int i = 1; i <= 5; ++i) {
        writer.submit(trace.job(i));
        // Without this wait, a job still queued could be replaced by the next one, leaving gaps in
        // both lists.
        writer.flush();
    }
    EXPECT_EQ(trace.ran, (std::vector<int> { 1, 2, 3, 4, 5 }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(finished, (std::vector<std::uint64_t> { 1, 2, 3, 4, 5 }));
}

TEST(OrderedWriter, DestructionRunsTheJobStillWaiting)
{
    Trace trace;
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    {
        OrderedWriter writer;
        writer.submit([&] {
            started.set_value();
            gate.wait();
            return ok();
        });
        started.get_future().wait();
        writer.submit(trace.job(2));
        // Must come before the scope ends: the destructor would otherwise wait forever on the
        // gated job.
        release.set_value();
    }
    // The gated job records nothing, so only 2 appears.
    EXPECT_EQ(trace.ran, (std::vector<int> { 2 }));
}
