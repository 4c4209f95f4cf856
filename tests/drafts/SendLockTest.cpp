/*
 * Checks the per-draft lock file that keeps two senders off the same draft, from its name and
 * content to takeover, refresh and release. Most tests use a fixture with a virtual clock and a
 * fake process table, so that age and owner presence are chosen exactly. They put a file in place,
 * call SendLock::acquire, refresh or release, and then look at what is on disk. The last test uses
 * the real clock and process table with twenty threads. Release goes by the file a lock created,
 * so tests that plant foreign files remove them by hand.
 */
#include "drafts/SendLock.h"

#include "core/SystemClock.h"
#include "platform/FakeProcessInspector.h"
#include "platform/ProcfsProcessInspector.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zarvo;

namespace {

// A fixed instant on a whole second; file ages and acquisition times in the fixture tests are
// counted from it.
const QDateTime kLockNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// googletest builds a new fixture for each test, so the lock folder, clock and process table start
// fresh every time.
class SendLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without this entry the test's own pid would count as a dead owner, and locks it holds
        // could be taken over at once.
        processes.add(::getpid(), {});
        env.lockDir = home.file(QStringLiteral(".orrin-mcp/locks"));
        env.clock = &clock;
        env.processes = &processes;
    }

    QString pathFor(const QString &id) const { return SendLock::lockPath(env.lockDir, id); }

    // Puts a lock file in place as another program might have left it, with the given content and
    // age. The assertions need a void function, and a failing one ends this helper but not the
    // test that called it.
    void place(const QString &id, const QByteArray &content, qint64 mtimeAgeMs) const
    {
        QDir().mkpath(env.lockDir);
        QFile file(pathFor(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // Comes after the close, because writing the content would set the modification time to
        // the real present.
        setAge(pathFor(id), mtimeAgeMs);
    }

    // Sets the file time relative to the virtual clock's start. An age of 1500 ms gives
    // 11:59:58.500, stored as whole seconds plus 500000000 nanoseconds.
    void setAge(const QString &path, qint64 ageMs) const
    {
        const qint64 ms = kLockNow.toMSecsSinceEpoch() - ageMs;
        struct timespec times[2];
        times[0].tv_sec = static_cast<time_t>(ms / 1000);
        times[0].tv_nsec = static_cast<long>((ms % 1000) * 1000000);
        times[1] = times[0];
        // Works by path without opening the file, so it does not block on a FIFO; with the flag, a
        // link would get the new time itself instead of its target.
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    // A record with no token, as a program other than SendLock might write it. Both arguments are
    // 64 bits wide, so that pids outside the 32-bit range can be tried.
    static QByteArray meta(qint64 pid, qint64 acquiredAt)
    {
        return "{\"pid\":" + QByteArray::number(pid) + ",\"acquired_at\":" + QByteArray::number(acquiredAt)
            + "}";
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempHome home;
    VirtualClock clock { kLockNow };
    FakeProcessInspector processes;
    // Holds pointers to the clock and process table above, so a test that moves the clock changes
    // what later lock calls see.
    SendLock::Environment env;
};

TEST_F(SendLockTest, LockFileNamesKeepOnlySafeCharactersOnePerCharacter)
{
    // A run that a reader sees as one character gives one underscore: e with a combining accent, a
    // CR LF pair, or a family emoji joined from three people. Different ids can therefore share a
    // file name, as both spellings of the accented word do. "../up" loses its slash and so stays a
    // name within the lock folder.
    const struct {
        QString id;
        QString file;
    } cases[] = {
        { QStringLiteral("a/b c"), QStringLiteral("a_b_c.lock") },
        { QStringLiteral("Draft-1_x.y"), QStringLiteral("Draft-1_x.y.lock") },
        { QStringLiteral("caf\u00e9"), QStringLiteral("caf_.lock") },
        { QStringLiteral("cafe\u0301"), QStringLiteral("caf_.lock") }, // e + combining acute
        { QStringLiteral("a\r\nb"), QStringLiteral("a_b.lock") },
        { QStringLiteral("x\U0001F468\u200D\U0001F469\u200D\U0001F467y"), QStringLiteral("x_y.lock") },
        { QStringLiteral("../up"), QStringLiteral(".._up.lock") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SendLock::lockFileName(c.id), c.file) << c.id.toStdString();
}

TEST_F(SendLockTest, AcquireWritesOneLineOwnerRecordInPrivateFileAndFolder)
{
    auto lock = SendLock::acquire(QStringLiteral("d1"), env);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->path(), home.file(QStringLiteral(".orrin-mcp/locks/d1.lock")));
    const QString written = QString::fromLatin1(readAll(lock->path()));
    // Pins the key order, the lack of spaces and newline, and a token of 32 lowercase hex digits.
    // The token differs per lock, so only its form can be checked.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\{\"pid\":%1,\"acquired_at\":%2,\"token\":\"[0-9a-f]{32}\"\\}$")
                               .arg(::getpid())
                               .arg(kLockNow.toMSecsSinceEpoch()))
            .match(written)
            .hasMatch())
        << written.toStdString();
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(lock->path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(env.lockDir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The owner is this very process, so a matching pid alone does not let a caller in.
    EXPECT_FALSE(SendLock::acquire(QStringLiteral("d1"), env)) << "a held lock is not taken twice";
    lock->release();
    EXPECT_FALSE(QFile::exists(lock->path()));
    // The lock returned here is a temporary and releases itself at the end of the statement.
    EXPECT_TRUE(SendLock::acquire(QStringLiteral("d1"), env));
}

// How an existing lock file is judged: fresh ones keep the caller out, stale ones are taken
// over once. Other programs write these files, so layouts and damaged content matter too.
TEST_F(SendLockTest, ExistingLockFilesAreJudgedByOwnerAndAge)
{
    const qint64 now = kLockNow.toMSecsSinceEpoch();
    const qint64 self = ::getpid();
    const qint64 other = 777001; // alive but not signalable
    const qint64 dead = 777002; // not in the process table
    // Being refused permission to signal a process still proves that it exists, so its lock is
    // respected like that of any live owner.
    processes.add(static_cast<pid_t>(other), { {}, {}, ProcessPresence::NotPermitted });
    // A readable record is judged by its owner first: a dead or non-positive pid is stale at once,
    // while a live owner's lock is stale only past 60 s, so exactly 60 s still holds. The time in
    // the record outranks the file time, as the 61 s row with a file age of 0 shows. Content that
    // gives no usable pid and time falls back to the file time, so a file still being written is
    // not taken from its owner.
    const struct {
        const char *name;
        QByteArray content;
        qint64 mtimeAgeMs;
        // True when acquire must take the lock over, false when it must be turned away and leave
        // the content untouched.
        bool taken;
    } cases[] = {
        { "own pid, 59 s old", meta(self, now - 59000), 59000, false },
        { "own pid, exactly 60 s old", meta(self, now - 60000), 60000, false },
        { "own pid, 61 s old", meta(self, now - 61000), 0, true },
        { "alive but not signalable, 30 s old", meta(other, now - 30000), 30000, false },
        { "alive, acquired in the future", meta(self, now + 3600000), 0, false },
        { "dead owner, just taken", meta(dead, now), 0, true },
        { "dead owner, 59 s old", meta(dead, now - 59000), 59000, true },
        { "other layout and extra keys",
            "{\n  \"note\": \"x\",\n  \"acquired_at\": " + QByteArray::number(now - 1000)
                + ",\n  \"pid\": " + QByteArray::number(self) + "\n}",
            1000, false },
        { "whole number written as float",
            "{\"pid\":" + QByteArray::number(self) + ".0,\"acquired_at\":" + QByteArray::number(now - 1000)
                + "}",
            1000, false },
        { "empty file modified 10 s ago", "", 10000, false },
        { "empty file modified 61 s ago", "", 61000, true },
        { "pid as a string, 10 s", "{\"pid\":\"" + QByteArray::number(self) + "\",\"acquired_at\":1}", 10000,
            false },
        { "pid as a string, 61 s", "{\"pid\":\"" + QByteArray::number(self) + "\",\"acquired_at\":1}", 61000,
            true },
        { "pid 0, just taken", meta(0, now), 0, true },
        { "pid -1, just taken", meta(-1, now), 0, true },
        { "pid -2147483648, just taken", meta(-2147483648LL, now), 0, true },
        { "pid past 32 bits judged by age, 10 s", meta(4294967296 + self, now), 10000, false },
        { "fraction in pid, 61 s", "{\"pid\":1.5,\"acquired_at\":1}", 61000, true },
        { "array, 10 s", "[1,2]", 10000, false },
        { "missing acquired_at, 61 s", "{\"pid\":" + QByteArray::number(self) + "}", 61000, true },
        { "garbage, 10 s", "not json", 10000, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("case");
        place(id, c.content, c.mtimeAgeMs);
        auto lock = SendLock::acquire(id, env);
        EXPECT_EQ(lock.has_value(), c.taken);
        // After a takeover the record must name this process and the current virtual time, with
        // nothing left of the old content.
        if (lock)
            EXPECT_EQ(SendLock::readMeta(pathFor(id)), (SendLock::Meta { qint32(self), now }));
        else
            EXPECT_EQ(readAll(pathFor(id)), c.content) << "a fresh lock is left as it was";
        if (lock)
            lock->release();
        // A refused case leaves its planted file behind, and the rows share one id, so the path is
        // cleared for the next one.
        QFile::remove(pathFor(id));
    }
}

TEST_F(SendLockTest, FifoInPlaceOfLockFileNeitherHangsNorCountsAsContent)
{
    QDir().mkpath(env.lockDir);
    const QString path = pathFor(QStringLiteral("pipe"));
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open in
    // readMeta or acquire would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    setAge(path, 10000);
    EXPECT_FALSE(SendLock::readMeta(path));
    EXPECT_FALSE(SendLock::acquire(QStringLiteral("pipe"), env));
    // With no content to read, only the file time counts: 10 s old keeps callers out, 61 s old is
    // taken over and replaced by a real record.
    setAge(path, 61000);
    auto lock = SendLock::acquire(QStringLiteral("pipe"), env);
    ASSERT_TRUE(lock);
    EXPECT_EQ(SendLock::readMeta(path), (SendLock::Meta { ::getpid(), kLockNow.toMSecsSinceEpoch() }));
}

TEST_F(SendLockTest, ReleaseRemovesOnlyTheFileThisLockCreated)
{
    const qint64 now = kLockNow.toMSecsSinceEpoch();
    // What happens to the lock file between acquire and release. A record naming another owner
    // must survive, whether it sits in a new file or in the original one. Damaged content in the
    // original file names no other owner, so release still removes it.
    enum class Meanwhile { Nothing, ReplacedByOther, OverwrittenInPlace, Damaged };
    const struct {
        const char *name;
        Meanwhile meanwhile;
        bool removed;
    } cases[] = {
        { "untouched", Meanwhile::Nothing, true },
        { "taken over and re-created", Meanwhile::ReplacedByOther, false },
        { "same file, other owner", Meanwhile::OverwrittenInPlace, false },
        { "same file, damaged", Meanwhile::Damaged, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto lock = SendLock::acquire(QStringLiteral("r"), env);
        ASSERT_TRUE(lock);
        const QString path = lock->path();
        if (c.meanwhile == Meanwhile::ReplacedByOther) {
            ASSERT_TRUE(QFile::remove(path));
            // Pid 4242 stands for another owner; release must leave the file alone although that
            // pid is not in the process table.
            place(QStringLiteral("r"), meta(4242, now), 0);
        } else if (c.meanwhile == Meanwhile::OverwrittenInPlace || c.meanwhile == Meanwhile::Damaged) {
            // Truncating and rewriting keeps the same file on disk, so only its content can show
            // that the owner has changed.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.meanwhile == Meanwhile::Damaged ? QByteArray("{") : meta(4242, now));
        }
        lock->release();
        EXPECT_EQ(!QFile::exists(path), c.removed);
        // A second release does nothing, whatever is at the path by then.
        place(QStringLiteral("r"), meta(4242, now), 0);
        lock->release();
        EXPECT_TRUE(QFile::exists(path));
        QFile::remove(path);
    }
}

TEST_F(SendLockTest, DestroyingAndMovingReleaseExactlyOnce)
{
    QString path;
    {
        auto lock = SendLock::acquire(QStringLiteral("m"), env);
        ASSERT_TRUE(lock);
        path = lock->path();
        // Ownership of the file passes to the new value; when the block ends, its destructor
        // removes the file and the moved-from one has nothing left to do.
        SendLock moved = std::move(*lock);
        EXPECT_TRUE(QFile::exists(path)) << "the moved-from value does not release";
        EXPECT_FALSE(moved.isReleased());
    }
    EXPECT_FALSE(QFile::exists(path));
}

// A holder that outlives the staleness limit keeps its lock by refreshing it.
TEST_F(SendLockTest, RefreshKeepsALongHeldLockFresh)
{
    // Taken at 0 s, refreshed or not at 45 s, and tried by a second caller at 61 s. With the
    // refresh the record is 16 s old and holds; without it the record is 61 s old, past the limit,
    // and is taken over.
    for (const bool refreshed : { false, true }) {
        SCOPED_TRACE(refreshed ? "refreshed" : "not refreshed");
        // The previous pass left the clock at 61 s, so it is set back before the lock is taken.
        clock.setNow(kLockNow);
        auto lock = SendLock::acquire(QStringLiteral("long"), env);
        ASSERT_TRUE(lock);
        clock.setNow(kLockNow.addMSecs(45000));
        if (refreshed) {
            ASSERT_TRUE(lock->refresh());
        }
        clock.setNow(kLockNow.addMSecs(61000));
        auto second = SendLock::acquire(QStringLiteral("long"), env);
        EXPECT_EQ(second.has_value(), !refreshed);
        if (refreshed) {
            EXPECT_EQ(lock->acquiredAtMs(), kLockNow.toMSecsSinceEpoch() + 45000);
            EXPECT_EQ(SendLock::readMeta(lock->path()),
                (SendLock::Meta { ::getpid(), kLockNow.toMSecsSinceEpoch() + 45000 }));
        } else {
            // The first holder learns of the loss from this result; its release must then leave
            // the second holder's file in place.
            EXPECT_FALSE(lock->refresh()) << "a lock taken over is not refreshed";
            lock->release();
            EXPECT_TRUE(QFile::exists(second->path())) << "the new holder's file stays";
        }
        second.reset();
        lock.reset();
        QFile::remove(pathFor(QStringLiteral("long")));
    }
}

// Only the holder's own file is refreshed: the same pid and time written by someone else, a file
// whose content no longer reads, or another file in its place are not this lock any more.
TEST_F(SendLockTest, RefreshAcceptsOnlyTheFileWithThisHoldersToken)
{
    const qint64 now = kLockNow.toMSecsSinceEpoch();
    // Refresh is stricter than release: a damaged file may still be removed by its holder, but it
    // is not refreshed, because the token can no longer be read from it.
    const struct {
        const char *name;
        std::optional<QByteArray> inPlace; // rewritten in place with this content
        bool replaced; // removed and created again with the holder's pid and time
        bool refreshed;
    } cases[] = {
        { "untouched", std::nullopt, false, true },
        { "same pid and time, no token", meta(::getpid(), now), false, false },
        { "same pid and time, another token",
            "{\"pid\":" + QByteArray::number(::getpid()) + ",\"acquired_at\":" + QByteArray::number(now)
                + ",\"token\":\"0123456789abcdef0123456789abcdef\"}",
            false, false },
        { "damaged", QByteArray("{"), false, false },
        { "empty", QByteArray(), false, false },
        { "another file in its place", std::nullopt, true, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto lock = SendLock::acquire(QStringLiteral("t"), env);
        ASSERT_TRUE(lock);
        if (c.inPlace) {
            QFile file(lock->path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(*c.inPlace);
        }
        if (c.replaced) {
            ASSERT_TRUE(QFile::remove(lock->path()));
            place(QStringLiteral("t"), meta(::getpid(), now), 0);
        }
        // Read after the tampering, so the comparison below is against the foreign content and not
        // the holder's own record.
        const QByteArray before = readAll(lock->path());
        // Moves time on by a second, so that a record written by refresh would differ from the one
        // in place.
        clock.setNow(kLockNow.addMSecs(1000));
        EXPECT_EQ(lock->refresh(), c.refreshed);
        if (!c.refreshed) {
            EXPECT_EQ(readAll(lock->path()), before) << "nothing is written into a file that is not ours";
        }
        lock->release();
        // Release may leave a file that is not the holder's, so it is removed here before the next
        // case takes the same id.
        QFile::remove(pathFor(QStringLiteral("t")));
        clock.setNow(kLockNow);
    }
}

// A refresh replaces the file whole: a reader of the path, as another taker or an MCP server reads
// it, finds the old owner record or the new one, never an empty or half-written file. The file put
// in place is the one the lock holds from then on: it
// keeps other takers out, release removes it, and nothing else is left in the folder.
TEST_F(SendLockTest, EveryRefreshReplacesTheFileWholeAndTheLockHoldsTheNewOne)
{
    auto lock = SendLock::acquire(QStringLiteral("busy"), env);
    ASSERT_TRUE(lock);
    const QString path = lock->path();
    const qint64 takenAt = kLockNow.toMSecsSinceEpoch();
    // Shared between the reader thread and the refreshing loop, hence atomic.
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    std::atomic<int> misses = 0;
    std::thread reader([&] {
        while (!done.load()) {
            const auto meta = SendLock::readMeta(path);
            ++reads;
            // A miss is a read that finds no valid record, another owner, or a time before the
            // lock was taken. A reader that caught the file missing or half written would count
            // here.
            if (!meta || meta->pid != ::getpid() || meta->acquiredAtMs < takenAt)
                ++misses;
        }
    });
    constexpr int kRefreshes = 2000;
    int refreshed = 0;
    for (int i = 1; i <= kRefreshes; ++i) {
        // Each step moves the virtual clock by 1 ms, so every refresh writes a new time and the
        // last one is takenAt + 2000, with no real waiting.
        clock.setNow(kLockNow.addMSecs(i));
        // Leaves the loop instead of asserting: returning from the test with the reader still
        // running would destroy a joinable thread and end the whole program.
        if (!lock->refresh())
            break;
        ++refreshed;
    }
    done = true;
    reader.join();
    EXPECT_EQ(refreshed, kRefreshes);
    EXPECT_EQ(misses.load(), 0) << "of " << reads.load() << " reads";
    const qint64 lastAt = takenAt + kRefreshes;
    EXPECT_EQ(lock->acquiredAtMs(), lastAt);
    EXPECT_EQ(SendLock::readMeta(path), (SendLock::Meta { ::getpid(), lastAt }));

    // Exactly at the limit counted from the last refresh, which still holds. Counted from the
    // first acquisition the lock would be 2000 ms past it, so this fails if the refreshed time is
    // not the one that counts.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(lastAt + SendLock::kStaleAfterMs, Qt::UTC));
    EXPECT_FALSE(SendLock::acquire(QStringLiteral("busy"), env)) << "the refreshed file is held";
    // Lists hidden entries and folders too, so a temporary file left behind by a refresh would
    // show up.
    const auto files
        = [&] { return QDir(env.lockDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    EXPECT_EQ(files(), QStringList { SendLock::lockFileName(QStringLiteral("busy")) });
    lock->release();
    EXPECT_TRUE(files().isEmpty());
}

TEST(SendLockConcurrency, TwentyConcurrentLockersGetExactlyOneLock)
{
    TempHome home;
    SystemClock clock;
    ProcfsProcessInspector processes;
    SendLock::Environment env { home.file(QStringLiteral(".orrin-mcp/locks")), &clock, &processes };
    constexpr int kLockers = 20;
    // Each thread counts down and waits, so none tries the lock before all twenty are running.
    std::latch start(kLockers);
    std::mutex mutex;
    // Won locks are kept here until the count is checked. If a winner dropped its lock inside its
    // thread, the file would go and a later thread could rightly win as well. Being declared after
    // the clock, the process table and the home, the locks are released before those are
    // destroyed.
    std::vector<SendLock> held;
    std::vector<std::thread> threads;
    for (int i = 0; i < kLockers; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            auto lock = SendLock::acquire(QStringLiteral("same-draft"), env);
            if (lock) {
                // Guards only the vector; the lock attempt above runs outside it, so the threads
                // really do compete.
                std::lock_guard guard(mutex);
                held.push_back(std::move(*lock));
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(held.size(), 1u);
}

} // namespace
