/*
 * Checks how whenFinished hands the outcome of a QFuture to a callback tied to a context object.
 * Each test starts a promise, registers a callback with the fallback -1, ends the promise in some
 * way and then waits through eventually for the answer. A worker thread ends it where the thread
 * of the call or a race with the context's destruction matters.
 */
#include "core/FutureResult.h"

#include "support/Eventually.h"

#include <QPromise>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace zarvo {
namespace {

TEST(FutureResult, TheResultReachesTheContextsThreadFromAWorker)
{
    QObject context;
    QPromise<int> promise;
    promise.start();
    std::optional<int> got;
    QThread *calledOn = nullptr;
    whenFinished(&context, promise.future(), -1, [&](int value) {
        got = value;
        calledOn = QThread::currentThread();
    });
    std::thread worker([&] {
        promise.addResult(7);
        promise.finish();
    });
    worker.join();
    ASSERT_TRUE(eventually([&] { return got.has_value(); }));
    EXPECT_EQ(*got, 7);
    EXPECT_EQ(calledOn, context.thread());
}

TEST(FutureResult, AnEndWithoutAResultGivesTheFallback)
{
    struct Case {
        const char *what;
        // Takes the owning pointer by reference so that a case can destroy the promise itself, as
        // p.reset() does.
        void (*end)(std::unique_ptr<QPromise<int>> &);
    };
    const Case cases[] = {
        { "cancelled",
            [](std::unique_ptr<QPromise<int>> &p) {
                p->future().cancel();
                p->finish();
            } },
        { "finished with no result", [](std::unique_ptr<QPromise<int>> &p) { p->finish(); } },
        { "promise dropped unfinished", [](std::unique_ptr<QPromise<int>> &p) { p.reset(); } },
        { "finished with an exception",
            [](std::unique_ptr<QPromise<int>> &p) {
                p->setException(std::make_exception_ptr(std::runtime_error("lost")));
                p->finish();
            } },
    };
    for (const Case &c : cases) {
        QObject context;
        auto promise = std::make_unique<QPromise<int>>();
        promise->start();
        std::optional<int> got;
        whenFinished(&context, promise->future(), -1, [&](int value) { got = value; });
        c.end(promise);
        EXPECT_TRUE(eventually([&] { return got.has_value(); })) << c.what;
        // The 0 stands for a callback that never ran, so silence fails here too instead of passing
        // as the fallback.
        EXPECT_EQ(got.value_or(0), -1) << c.what;
    }
}

TEST(FutureResult, AContextGoneBeforeTheEndIsNeverCalled)
{
    int calls = 0;
    for (int round = 0; round < 50; ++round) {
        auto context = std::make_unique<QObject>();
        // Shared with the worker's lambda, so the promise lives until both this round and the
        // thread have let go of it.
        auto promise = std::make_shared<QPromise<int>>();
        promise->start();
        whenFinished(context.get(), promise->future(), -1, [&](int) { ++calls; });
        // The worker finishes the future while, or just after, the context goes on this thread.
        std::thread worker([promise] {
            promise->addResult(1);
            promise->finish();
        });
        // Must come before the join: joining first would finish the future every time while the
        // context still lives, and the race would go.
        context.reset();
        worker.join();
    }
    // A live context's answer, posted after all of theirs, comes once theirs are gone.
    QObject live;
    bool heard = false;
    whenFinished(&live, QtFuture::makeReadyFuture(2), -1, [&](int) { heard = true; });
    ASSERT_TRUE(eventually([&] { return heard; }));
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace zarvo
