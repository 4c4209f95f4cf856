// Leaves main while a worker thread's blocking run is still going: the application object's
// destructor then waits for the thread pool, and the run must still see its child end. Prints
// what the run captured once it has ended, and exits 0.
#include "core/PoolJob.h"
#include "core/ProcessRunner.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <condition_variable>
#include <cstdio>
#include <mutex>

int main(int argc, char **argv)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool childStarted = false;
    {
        QCoreApplication app(argc, argv);
        zarvo::PoolJob::start([&] {
            zarvo::ProcessRequest request;
            request.program = QStringLiteral("/bin/sh");
            // The child outlives main's return by its pause; it says when it runs.
            request.arguments = QStringList { QStringLiteral("-c"),
                QStringLiteral("printf started >&2; sleep 2; printf done") };
            request.timeoutMs = 0;
            request.stderrObserver = [&](QByteArrayView) {
                std::lock_guard guard(mutex);
                childStarted = true;
                changed.notify_all();
            };
            const zarvo::ProcessResult result = zarvo::ProcessRunner::runBlocking(request);
            std::printf("run ended: %s\n", result.stdoutData.constData());
            std::fflush(stdout);
        });
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return childStarted; });
    }
    return 0;
}
