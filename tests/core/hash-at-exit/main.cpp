// Starts as the application does, hashes, signs and draws random bytes on the threads of two
// pools (the global one and one of its own), and leaves main the moment the work is done, while
// the pools' threads are still ending: libcrypto's thread-local clean-up then runs beside the
// exit. Exits 0 when every result was right.
#include "core/Crypto.h"
#include "core/PoolJob.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int kThreads = 32;
constexpr int kJobsPerPool = 64;

bool hashOnce(int seed)
{
    const QByteArray data = QByteArray::number(seed).repeated(64);
    const std::optional<QByteArray> key = zarvo::Crypto::randomBytes(32);
    const std::optional<QByteArray> mac = key ? zarvo::Crypto::hmacSha256(*key, data) : std::nullopt;
    return mac && mac->size() == zarvo::Crypto::kSha256Size
        && zarvo::Crypto::sha256(data).size() == zarvo::Crypto::kSha256Size
        && !zarvo::Crypto::ed25519Verify(QByteArray(32, '\1'), data, QByteArray(64, '\2'));
}

} // namespace

int main(int argc, char **argv)
{
    zarvo::Crypto::initialise();
    std::atomic<int> failures = 0;
    {
        QCoreApplication app(argc, argv);
        QThreadPool own;
        own.setMaxThreadCount(kThreads);
        QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
        std::mutex mutex;
        std::condition_variable changed;
        int left = 2 * kJobsPerPool;
        const auto job = [&](int seed) {
            return [&, seed] {
                if (!hashOnce(seed))
                    ++failures;
                std::lock_guard guard(mutex);
                if (--left == 0)
                    changed.notify_all();
            };
        };
        for (int i = 0; i < kJobsPerPool; ++i) {
            zarvo::PoolJob::start(&own, job(i));
            zarvo::PoolJob::start(job(kJobsPerPool + i));
        }
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return left == 0; });
        // The pools are joined here as the application's are: the own one as it goes out of
        // scope, the global one in the application object's destructor.
    }
    return failures == 0 ? 0 : 1;
}
