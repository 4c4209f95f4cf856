#include "core/PoolJob.h"

#include "support/Eventually.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <semaphore>
#include <stdexcept>
#include <vector>

namespace zarvo {
namespace {

// What one round hands over: plain data, written on the main thread before the job starts and
// on the pool while the job runs, with no lock of its own. Only the hand-offs order it, so a
// sanitizer build reports these rounds unless both hand-offs are seen.
struct Round {
    std::vector<int> numbers;
    long long sum = 0;
    QThread *ranOn = nullptr;
    QThread *answeredOn = nullptr;
    bool answered = false;
};

TEST(PoolJob, WorkBuiltOnTheMainThreadRunsOnThePoolAndItsAnswerComesBackOnTheMainThread)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    std::vector<std::unique_ptr<Round>> rounds;
    for (int i = 0; i < 64; ++i) {
        auto round = std::make_unique<Round>();
        round->numbers.assign(size_t(100 + i), i);
        Round *r = round.get();
        rounds.push_back(std::move(round));
        PoolJob::start(&pool, [r] {
            r->sum = std::accumulate(r->numbers.begin(), r->numbers.end(), 0LL);
            r->ranOn = QThread::currentThread();
            r->numbers.clear();
            PoolJob::toMainThread([r] {
                r->answeredOn = QThread::currentThread();
                r->answered = true;
            });
        });
    }
    ASSERT_TRUE(eventually([&] {
        return std::all_of(rounds.begin(), rounds.end(), [](const auto &r) { return r->answered; });
    }));
    for (size_t i = 0; i < rounds.size(); ++i) {
        const Round &r = *rounds[i];
        EXPECT_EQ(r.sum, (100LL + qint64(i)) * qint64(i));
        EXPECT_TRUE(r.numbers.empty());
        EXPECT_NE(r.ranOn, QThread::currentThread());
        EXPECT_EQ(r.answeredOn, QThread::currentThread());
    }
}

// Jobs started without a pool run on the application's own, never on Qt's global pool (where
// the software renderer splits its fills): a full global pool holds none of them back.
TEST(PoolJob, JobsWithoutAPoolOfTheirOwnRunOnTheApplicationsPool)
{
    ASSERT_NE(PoolJob::applicationPool(), QThreadPool::globalInstance());
    EXPECT_EQ(PoolJob::applicationPool(), PoolJob::applicationPool());
    EXPECT_GE(PoolJob::applicationPool()->maxThreadCount(), QThreadPool::globalInstance()->maxThreadCount());

    QSemaphore release;
    QThreadPool *global = QThreadPool::globalInstance();
    const int blockers = global->maxThreadCount();
    for (int i = 0; i < blockers; ++i)
        global->start([&release] { release.acquire(); });
    std::atomic<bool> ran = false;
    std::atomic<bool> answered = false;
    PoolJob::start([&] {
        ran = true;
        PoolJob::toMainThread([&] { answered = true; });
    });
    const QFuture<int> future = PoolJob::run(nullptr, [] { return 7; });
    const bool done = eventually([&] { return answered.load() && future.isFinished(); });
    release.release(blockers);
    global->waitForDone();
    ASSERT_TRUE(done);
    EXPECT_TRUE(ran);
    EXPECT_EQ(future.result(), 7);
}

// A queue that drops a job without running it still destroys it, and with it what it holds.
TEST(PoolJob, AJobThePoolDropsIsDestroyedUnrun)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::binary_semaphore busy(0);
    PoolJob::start(&pool, [&busy] { busy.acquire(); });
    auto held = std::make_shared<int>(7);
    bool ran = false;
    PoolJob::start(&pool, [held, &ran] { ran = *held == 7; });
    EXPECT_EQ(held.use_count(), 2);
    pool.clear();
    busy.release();
    ASSERT_TRUE(pool.waitForDone(30000));
    EXPECT_FALSE(ran);
    EXPECT_EQ(held.use_count(), 1);
}

// What a job holds is let go on the thread that started it when that is the main thread, once
// the job has run; a job a worker starts is let go on the pool.
TEST(PoolJob, AJobStartedOnTheMainThreadIsLetGoThere)
{
    QThreadPool pool;
    std::atomic<QThread *> letGoOn = nullptr;
    std::atomic<bool> ran = false;
    {
        std::shared_ptr<int> held(new int(1), [&letGoOn](int *value) {
            letGoOn = QThread::currentThread();
            delete value;
        });
        PoolJob::start(&pool, [held, &ran] { ran = *held == 1; });
    }
    ASSERT_TRUE(eventually([&] { return letGoOn.load() != nullptr; }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(letGoOn.load(), QThread::currentThread());

    letGoOn = nullptr;
    PoolJob::start(&pool, [&letGoOn, &pool] {
        std::shared_ptr<int> held(new int(2), [&letGoOn](int *value) {
            letGoOn = QThread::currentThread();
            delete value;
        });
        PoolJob::start(&pool, [held] { (void)*held; });
    });
    ASSERT_TRUE(pool.waitForDone(30000));
    ASSERT_NE(letGoOn.load(), nullptr);
    EXPECT_NE(letGoOn.load(), QThread::currentThread());
}

// A job with a result gives it as a future; one that throws ends its future with the exception.
TEST(PoolJob, ARunGivesTheWorksResultOrItsExceptionAsAFuture)
{
    QThreadPool pool;
    auto input = std::make_shared<std::vector<int>>(1000, 3);
    QFuture<long long> sum = PoolJob::run(&pool, [input] {
        const long long total = std::accumulate(input->begin(), input->end(), 0LL);
        input->clear();
        return total;
    });
    EXPECT_EQ(sum.result(), 3000);
    EXPECT_TRUE(input->empty());

    QFuture<int> failed = PoolJob::run(&pool, []() -> int { throw std::runtime_error("lost"); });
    EXPECT_THROW(failed.waitForFinished(), std::runtime_error);

    // A future without a result orders nothing the sanitizer can see (its end is told inside Qt),
    // so what the work writes by reference is ordered by the flag's own atomic.
    std::atomic<bool> ran = false;
    QFuture<void> done = PoolJob::run(&pool, [&ran] { ran = true; });
    done.waitForFinished();
    EXPECT_TRUE(ran.load());
}

} // namespace
} // namespace zarvo
