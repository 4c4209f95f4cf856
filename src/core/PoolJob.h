#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QThread>
#include <QThreadPool>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define ZARVO_POOL_JOB_ANNOTATED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZARVO_POOL_JOB_ANNOTATED 1
#endif
#endif
#ifdef ZARVO_POOL_JOB_ANNOTATED
#include <sanitizer/tsan_interface.h>
#endif

namespace zarvo {

// Every hand-off of work from one thread to another in our code goes through here: a job
// started on a thread pool, and a result handed back to the main thread.
//
// The pool and the event queue that carry the work order it by locks inside the Qt libraries,
// which are not built with the thread sanitizer, so the sanitizer cannot see that the work was
// built whole before it runs. A carried job therefore publishes itself as the last thing done
// wherever it is built (its constructors) and run, and takes itself over as the first thing done
// where it is run or destroyed. The ordering is the one the pool's or the queue's own lock gives;
// the annotations only tell the sanitizer about it, per job, so they hide nothing else. Outside
// sanitizer builds they compile to nothing and a carried job is the work itself.
//
// Carry only what the queue carries: state the work shares with other threads by reference
// still needs its own lock.
class PoolJob {
public:
    template <typename F> class Carried {
    public:
        explicit Carried(F work)
            : m_work(std::move(work))
        {
            publish();
        }
        Carried(Carried &&other) noexcept(std::is_nothrow_move_constructible_v<F>)
            : m_work((other.takeOver(), std::move(other.m_work)))
        {
            publish();
        }
        Carried(const Carried &other)
            : m_work((other.takeOver(), other.m_work))
        {
            publish();
        }
        Carried &operator=(const Carried &) = delete;
        Carried &operator=(Carried &&) = delete;
        ~Carried() { takeOver(); }

        // Runs the work, then publishes again: the queue may destroy the job on another thread
        // once it has run (Qt's event queue lets the posting thread drop the last reference).
        decltype(auto) operator()()
        {
            takeOver();
            const Republish republish { this };
            return m_work();
        }

    private:
        struct Republish {
            const Carried *job;
            ~Republish() { job->publish(); }
        };

        void publish() const
        {
#ifdef ZARVO_POOL_JOB_ANNOTATED
            __tsan_release(const_cast<Carried *>(this));
#endif
        }
        void takeOver() const
        {
#ifdef ZARVO_POOL_JOB_ANNOTATED
            __tsan_acquire(const_cast<Carried *>(this));
#endif
        }

        F m_work;
    };

    // The work as a carried job, for a queue of another kind (an injected runner's own pool).
    template <typename F> [[nodiscard]] static Carried<std::decay_t<F>> carry(F &&work)
    {
        return Carried<std::decay_t<F>>(std::forward<F>(work));
    }

    // The application's own pool, which runs every job started without a pool of its own: Qt's
    // global pool is left to Qt, whose software renderer fills large areas on it, so that no frame
    // waits behind a read of ours. As many threads as Qt's; the jobs still running when the
    // application object goes are waited for there, as Qt waits for its global pool's.
    [[nodiscard]] static QThreadPool *applicationPool();

    // Runs `work` on the application's pool.
    template <typename F> static void start(F &&work)
    {
        start(applicationPool(), std::forward<F>(work));
    }

    // Runs `work` on `pool`, the application's pool when none is given.
    //
    // A job started on the main thread is destroyed there too, once it has run: what it holds
    // (copies of the main thread's lists and strings, a promise) is let go where it was made.
    // Qt's shared values decide to change themselves in place by a count that they read without
    // ordering, so a copy let go on the pool could leave the main thread writing over data the
    // job was still reading, as far as the memory model (and the sanitizer) can tell.
    template <typename F> static void start(QThreadPool *pool, F &&work, int priority = 0)
    {
        auto job = std::make_shared<Carried<std::decay_t<F>>>(std::forward<F>(work));
        const QCoreApplication *app = QCoreApplication::instance();
        const bool handBack = app && QThread::currentThread() == app->thread();
        (pool ? pool : applicationPool())
            ->start(carry([job = std::move(job), handBack]() mutable {
                (*job)();
                if (handBack)
                    toMainThread([job = std::move(job)]() mutable { job.reset(); });
            }),
                priority);
    }

    // Runs `work` on `pool` (the application's pool when none is given) and gives its result as a future,
    // in the place of QtConcurrent::run, whose task object is read on the pool before any work of
    // ours runs there. An exception that leaves `work` ends the future with it, as QtConcurrent's
    // does.
    template <typename F>
    [[nodiscard]] static QFuture<std::invoke_result_t<std::decay_t<F> &>> run(QThreadPool *pool, F &&work)
    {
        using T = std::invoke_result_t<std::decay_t<F> &>;
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        start(pool, [promise, work = std::forward<F>(work)]() mutable {
            try {
                if constexpr (std::is_void_v<T>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Runs `call` on the main thread, from its event loop. It goes through the application
    // object, which outlives every other: a worker never posts to an object that the main thread
    // may be deleting, so a context the call needs is guarded and read there, in the call.
    template <typename F> static void toMainThread(F &&call)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), carry(std::forward<F>(call)), Qt::QueuedConnection);
    }

    // Runs `call` on the thread `receiver` lives in, from its event loop (or at once, with
    // Qt::AutoConnection on that thread); nothing runs once `receiver` is destroyed. Only for a
    // receiver that outlives every post to it, such as one that joins the posting thread before
    // it goes, or one that lives on a thread of its own which it is the last to leave.
    template <typename F>
    static void toThreadOf(QObject *receiver, F &&call, Qt::ConnectionType type = Qt::QueuedConnection)
    {
        QMetaObject::invokeMethod(receiver, carry(std::forward<F>(call)), type);
    }
};

} // namespace zarvo
