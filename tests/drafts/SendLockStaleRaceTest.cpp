#include "drafts/SendLock.h"
#include "drafts/StaleLockRace.h"

#include "core/SystemClock.h"
#include "platform/ProcfsProcessInspector.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zarvo;
using namespace zarvo::drafttest;

namespace {

// Set in the environment of the second process: the lock folder it contends in.
constexpr const char *kLockerDirVariable = "ZARVO_TEST_STALE_LOCKER_DIR";

constexpr int kTakersPerProcess = 10;
constexpr int kStaleRounds = 400;

// The locks one process's threads won in a round. They stay held until the round is judged, so
// that a second winner anywhere, in this process or the other, is a lock handed out twice.
struct Winners {
    std::mutex mutex;
    std::vector<SendLock> held;
};

// Starts kTakersPerProcess takers of the lock at the given instant and waits until each has
// either got it or been turned away; gives how many got it.
int contendOnce(const QString &id, const SendLock::Environment &env, qint64 startNs, Winners &winners)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < kTakersPerProcess; ++i) {
        threads.emplace_back([&] {
            sleepUntil(startNs);
            auto lock = SendLock::acquire(id, env);
            if (lock) {
                std::lock_guard guard(winners.mutex);
                winners.held.push_back(std::move(*lock));
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    std::lock_guard guard(winners.mutex);
    return int(winners.held.size());
}

// The lock alone, without a send around it: twenty takers in two processes find the same dead
// owner's lock at one instant, round after round. The takeover must hand the lock to exactly one
// of them; a taker that removes a fresh lock another one has just created in the stale one's place
// would give two holders.
TEST(SendLockStaleRace, TwentyTakersOverADeadOwnersLockGetOneLockEveryRound)
{
    TempHome home;
    SystemClock clock;
    ProcfsProcessInspector processes;
    const SendLock::Environment env { home.file(QStringLiteral(".orrin-mcp/locks")), &clock, &processes };

    SecondProcess other(kLockerDirVariable, env.lockDir);
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.readLine(), "ready") << other.errors();

    const qint32 deadPid = pidOfAFinishedProcess();
    int failedRounds = 0;
    for (int round = 0; round < kStaleRounds && failedRounds < 3; ++round) {
        SCOPED_TRACE(round);
        const QString id = QStringLiteral("stale-%1").arg(round);
        const QString path = SendLock::lockPath(env.lockDir, id);
        leaveDeadOwnersLock(path, deadPid, clock.now().toMSecsSinceEpoch());

        const qint64 startNs = realtimeNs() + kStartLeadNs;
        ASSERT_TRUE(other.tell(id.toUtf8() + ' ' + QByteArray::number(startNs)));
        Winners winners;
        const int here = contendOnce(id, env, startNs, winners);
        int there = -1;
        ASSERT_EQ(std::sscanf(other.readLine().c_str(), "%d", &there), 1) << other.errors();

        const bool onlyOne = here + there == 1;
        EXPECT_TRUE(onlyOne) << here << " holders here and " << there << " in the other process";
        if (!onlyOne)
            ++failedRounds;
        EXPECT_TRUE(SendLock::readMeta(path)) << "the winner's lock is in place";

        ASSERT_TRUE(other.tell("release"));
        ASSERT_EQ(other.readLine(), "released");
        winners.held.clear();
        EXPECT_FALSE(QFile::exists(path)) << "releasing every holder leaves no lock file";
        const QStringList left = QDir(env.lockDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(other.finish());
}

// The second process: the test program started again with the variable above. It says "ready";
// for each line "<lock id> <start in ns>" its threads contend at that instant and it answers how
// many got the lock, holding those until the line "release", answered by "released". It ends when
// its input closes.
int runStaleLockerIfAsked()
{
    const QByteArray dir = qgetenv(kLockerDirVariable);
    if (dir.isEmpty())
        return 0;
    static int argc = 1;
    static char name[] = "stale-locker";
    static char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    SystemClock clock;
    ProcfsProcessInspector processes;
    const SendLock::Environment env { QFile::decodeName(dir), &clock, &processes };
    std::cout << "ready" << std::endl;
    std::string id;
    long long startNs = 0;
    while (std::cin >> id >> startNs) {
        Winners winners;
        std::cout << contendOnce(QString::fromStdString(id), env, startNs, winners) << std::endl;
        std::string release;
        if (!(std::cin >> release))
            break;
        winners.held.clear();
        std::cout << "released" << std::endl;
    }
    ::_exit(0);
}

const int staleLocker = runStaleLockerIfAsked();

} // namespace
