#include "drafts/DraftSenderFixture.h"
#include "drafts/StaleLockRace.h"

#include "core/SystemClock.h"

#include <QCoreApplication>
#include <QProcess>
#include <iostream>
#include <latch>
#include <string>
#include <thread>

using namespace zarvo;
using namespace zarvo::drafttest;

namespace {

// Set in the environment of the second process: the storage home it sends from.
constexpr const char *kRacerHomeVariable = "ZARVO_TEST_LOCK_RACER_HOME";

constexpr int kThreadsPerProcess = 10;
constexpr int kRounds = 200;

// The sender both processes use: the real lock files, the osascript stand-in, the system clock,
// no chat.db and no reachability probe.
DraftSender::Environment racerEnvironment(const QString &home, const Clock &clock)
{
    DraftSender::Environment env;
    env.home = home;
    env.clock = &clock;
    env.localDeviceID = [] { return std::optional<QString>(kLocalDevice); };
    env.appleScript = AppleScriptSender::Options { fakeOsascriptPath(), AppleScriptSender::kWatchdogMs };
    env.resolveDirectChat = [](const QString &) { return std::optional<IMessageResolvedChat>(); };
    env.reachability = [](const QString &) { return IDSVerdict::unknown; };
    return env;
}

// How one process's senders of a round ended.
struct RoundTally {
    int sent = 0;
    int busy = 0; // refused because the lock was held
    int late = 0; // refused because the file already records the send
    int other = 0;

    RoundTally &operator+=(const RoundTally &more)
    {
        sent += more.sent;
        busy += more.busy;
        late += more.late;
        other += more.other;
        return *this;
    }
};

// Starts kThreadsPerProcess sends of the draft at the given instant and waits for all of them.
RoundTally raceOnce(const DraftSender &sender, const Draft &reviewed, qint64 startNs)
{
    std::mutex mutex;
    RoundTally tally;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreadsPerProcess; ++i) {
        threads.emplace_back([&] {
            sleepUntil(startNs);
            const SendResult result = sender.send(reviewed);
            std::lock_guard guard(mutex);
            if (result.ok)
                ++tally.sent;
            else if (result == SendResult::refusal(QString::fromLatin1(DraftSender::kAlreadyInProgress)))
                ++tally.busy;
            else if (result == SendResult::refusal(QString::fromLatin1(DraftSender::kAlreadySent)))
                ++tally.late;
            else
                ++tally.other;
        });
    }
    for (auto &thread : threads)
        thread.join();
    return tally;
}

using DraftSenderLockRaceTest = DraftSenderFixture;

// Every crash leaves its lock file behind, so the next send of that draft starts by taking over a
// stale lock. Twenty senders in two processes that all find the same stale lock at the same
// instant must still send the draft exactly once: the takeover hands the lock to one of them, and
// every other one is told that a send is in progress (or, once it is over, that it went out).
TEST_F(DraftSenderLockRaceTest, TwentySendersOverAStaleLockSendOnceEveryRound)
{
    SystemClock systemClock;
    DraftSender::Environment localEnv = racerEnvironment(home.path(), systemClock);
    localEnv.analytics = &analyticsClient;
    const DraftSender local(localEnv);

    SecondProcess racer(kRacerHomeVariable, home.path());
    ASSERT_TRUE(racer.started());
    ASSERT_EQ(racer.readLine(), "ready") << racer.errors();

    const qint32 deadPid = pidOfAFinishedProcess();
    int doubleSends = 0;
    int contendedRounds = 0;
    for (int round = 0; round < kRounds && doubleSends == 0; ++round) {
        SCOPED_TRACE(round);
        const QString id = QStringLiteral("race-%1").arg(round);
        const Draft reviewed = stage(fields(id, QStringLiteral("+15551230001"), id));
        leaveDeadOwnersLock(lockPath(id), deadPid, systemClock.now().toMSecsSinceEpoch());

        const qint64 startNs = realtimeNs() + kStartLeadNs;
        ASSERT_TRUE(racer.tell(id.toUtf8() + ' ' + QByteArray::number(startNs)));
        RoundTally tally = raceOnce(local, reviewed, startNs);
        int sent = 0, busy = 0, late = 0, other = 0;
        ASSERT_EQ(std::sscanf(racer.readLine().c_str(), "%d %d %d %d", &sent, &busy, &late, &other), 4)
            << racer.errors();
        tally += RoundTally { sent, busy, late, other };

        EXPECT_EQ(tally.sent + tally.busy + tally.late + tally.other, 2 * kThreadsPerProcess);
        EXPECT_EQ(tally.other, 0);
        EXPECT_EQ(tally.sent, 1);
        if (tally.sent > 1)
            ++doubleSends;
        if (tally.busy > 0)
            ++contendedRounds;
        EXPECT_FALSE(lockExists(id)) << "the winner released the lock";
    }
    EXPECT_TRUE(racer.finish());

    // Exactly one osascript run per round, whichever process sent it.
    EXPECT_EQ(fake.calls().size(), size_t(kRounds));
    EXPECT_TRUE(failureLines().empty()) << "a sender that got no lock logs no failure";
    // The senders did meet: most rounds saw other senders turned away while the winner held the lock.
    EXPECT_GT(contendedRounds, kRounds / 2);
}

// The second process: the test program started again with the variable above. It says "ready",
// then for each line "<draft id> <start in ns>" races its senders at that instant and answers
// "<sent> <busy> <late> <other>"; it ends when its input closes.
int runLockRacerIfAsked()
{
    const QByteArray home = qgetenv(kRacerHomeVariable);
    if (home.isEmpty())
        return 0;
    static int argc = 1;
    static char name[] = "lock-racer";
    static char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    SystemClock clock;
    AnalyticsClient analytics(QFile::decodeName(home) + QStringLiteral("/.orrin-mcp"));
    DraftSender::Environment env = racerEnvironment(QFile::decodeName(home), clock);
    env.analytics = &analytics;
    const DraftSender sender(env);
    std::cout << "ready" << std::endl;
    std::string id;
    long long startNs = 0;
    while (std::cin >> id >> startNs) {
        const auto reviewed
            = DraftStore::readDraftFile(DraftSender::iMessageDraftURL(QString::fromStdString(id), env.home));
        RoundTally tally;
        if (reviewed)
            tally = raceOnce(sender, *reviewed, startNs);
        else
            tally.other = kThreadsPerProcess;
        std::cout << tally.sent << ' ' << tally.busy << ' ' << tally.late << ' ' << tally.other << std::endl;
    }
    ::_exit(0);
}

const int lockRacer = runLockRacerIfAsked();

} // namespace
