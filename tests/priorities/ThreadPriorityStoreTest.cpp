/*
 * Runs the priority store against real files in a temporary home, with a virtual clock for its
 * timers. The store publishes one map per platform, loaded from that platform's JSON file. A set
 * or clear starts again from the file on disk, writes when the outcome differs, and then publishes
 * the result. Changes by other writers arrive through file watching, which waits for a quiet
 * period before reloading. The tests therefore compare three things: the published maps, the bytes
 * on disk, and the write failures found in the diagnostics log.
 */
#include "priorities/ThreadPriorityStore.h"
#include "PriorityFixtures.h"
#include "core/AtomicFile.h"
#include "core/CorruptFile.h"
#include "priorities/ThreadPriorityPolicy.h"
#include "preferences/DiagnosticsStore.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;
using namespace zarvo::testing;

namespace {

// The 678 milliseconds are there to show that `set_at` is written in whole seconds.
const QDateTime kStart(QDate(2026, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);

// A file that cannot be opened reads as empty, the same as one without content. Tests that need to
// know whether a file is there ask `QFileInfo` instead.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file the way another process would: in place, without our atomic helper.
void writeInPlace(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Truncating keeps the same inode, unlike a replacement by rename. A failed ASSERT ends only
    // this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Tells whether a file was replaced: a new file renamed over the old one has another inode even
// when the bytes are equal. `lstat` looks at a link itself and not at its target. A path that
// cannot be examined gives 0.
ino_t inodeOf(const QString &path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A new fixture is built for each test, so files, clock and log start fresh every time. `home` is
// declared first because the constructor body needs it for the diagnostics folder, and it is
// destroyed last.
class ThreadPriorityStoreTest : public ::testing::Test {
protected:
    ThreadPriorityStoreTest()
        : scheduler(kStart)
    {
        DiagnosticsStore::Options options;
        options.rootDirectory = home.file(QStringLiteral("diagnostics-root"));
        options.diagnosticReportsDirectories = QStringList();
        diagnostics = std::make_unique<DiagnosticsStore>(std::move(options));
    }

    // The options carry a bare pointer to `diagnostics`, so a store must be gone before the
    // fixture is; a local in the test body is. No file paths are passed, which leaves the store to
    // find its default ones. With `startWatching` false no path is watched, and a refresh comes
    // only from the test's own calls.
    std::unique_ptr<ThreadPriorityStore> makeStore(bool startWatching = true)
    {
        ThreadPriorityStore::Options options;
        options.startWatching = startWatching;
        options.diagnostics = diagnostics.get();
        return std::make_unique<ThreadPriorityStore>(scheduler, options);
    }

    QString imessageFile() const { return home.file(QStringLiteral(".orrin-mcp/thread-priorities.json")); }
    QString whatsappFile() const { return home.file(QStringLiteral(".pelta-mcp/thread-priorities.json")); }

    // The "error" values of the write failures logged so far.
    QStringList writeFailures() const
    {
        QStringList out;
        // The log holds one event per line. Lines that do not decode, and events with another
        // name, are skipped.
        for (const QByteArray &line : readBytes(diagnostics->eventLogPath()).split('\n')) {
            const auto event = DiagnosticsStore::decodeLine(line);
            if (event && event->name == QStringLiteral("thread_priorities_write_failed"))
                out.append(event->metadata.value(QStringLiteral("error")));
        }
        return out;
    }

    TempHome home;
    VirtualScheduler scheduler;
    std::unique_ptr<DiagnosticsStore> diagnostics;
};

} // namespace

TEST_F(ThreadPriorityStoreTest, DefaultFilesFollowTheStorageHome)
{
    auto store = makeStore(false);
    EXPECT_EQ(store->filePath(Platform::IMessage), imessageFile());
    EXPECT_EQ(store->filePath(Platform::WhatsApp), whatsappFile());
    // Without files both the lookup of paths and the published map still work; the map is just
    // empty.
    EXPECT_TRUE(store->watchedPaths().isEmpty());
    EXPECT_TRUE(store->imessage().isEmpty());
}

TEST_F(ThreadPriorityStoreTest, SetWritesASortedPrivateFileAndPublishesIt)
{
    // The first call gives the reason and setter itself. The second passes a row and leaves both
    // out, which must result in no reason and the setter "user".
    auto store = makeStore();
    store->setPriority(ThreadPriorityLevel::high, Platform::IMessage, 42, QStringLiteral("+15550100"),
        QStringLiteral("Waiting on an answer"), QStringLiteral("dont_ghost"));
    store->setPriority(ThreadPriorityLevel::urgent, whatsappThread(QStringLiteral("4915@s.whatsapp.net")));

    // The published maps show the files' new state as soon as the calls return.
    ThreadPriorityEntry expected;
    expected.level = 2;
    expected.reason = QStringLiteral("Waiting on an answer");
    expected.setAt = QStringLiteral("2026-01-02T03:04:05Z");
    expected.setBy = QStringLiteral("dont_ghost");
    EXPECT_EQ(store->imessage(), (ThreadPriorityMap { { QStringLiteral("42"), expected } }));
    // The empty handle is deliberate: for iMessage the row id alone finds the entry.
    EXPECT_EQ(store->priority(Platform::IMessage, 42, QString()), expected);
    const auto whatsapp
        = store->priority(Platform::WhatsApp, std::nullopt, QStringLiteral("4915@s.whatsapp.net"));
    ASSERT_TRUE(whatsapp);
    EXPECT_EQ(whatsapp->level, 1);
    EXPECT_EQ(whatsapp->reason, std::nullopt);
    EXPECT_EQ(whatsapp->setBy, QStringLiteral("user"));

    // Compares the exact bytes, so two-space indentation, sorted names and the final line break
    // are all part of the format.
    EXPECT_EQ(readBytes(imessageFile()),
        QByteArray("{\n"
                   "  \"priorities\": {\n"
                   "    \"42\": {\n"
                   "      \"level\": 2,\n"
                   "      \"reason\": \"Waiting on an answer\",\n"
                   "      \"set_at\": \"2026-01-02T03:04:05Z\",\n"
                   "      \"set_by\": \"dont_ghost\"\n"
                   "    }\n"
                   "  },\n"
                   "  \"schema_version\": 1\n"
                   "}\n"));
    for (const QString &path : { imessageFile(), whatsappFile() }) {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 07777 takes in the setuid, setgid and sticky bits too, so the mode must be
        // exactly read and write for the owner.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << path.toStdString();
    }

    // Clearing the last flag leaves a file with an empty `priorities` object; the file itself is
    // not deleted.
    store->clearPriority(Platform::IMessage, 42, QString());
    EXPECT_TRUE(store->imessage().isEmpty());
    EXPECT_EQ(
        readBytes(imessageFile()), QByteArray("{\n  \"priorities\": {},\n  \"schema_version\": 1\n}\n"));
    EXPECT_TRUE(writeFailures().isEmpty());
}

TEST_F(ThreadPriorityStoreTest, ThreadsWithoutAKeyChangeNothing)
{
    auto store = makeStore();
    QSignalSpy reloads(store.get(), &ThreadPriorityStore::reloaded);
    // The two ways to lack a key: an iMessage row without a row id and a WhatsApp row with an
    // empty handle.
    const RecentComposeThread rows[] = { imessageThread(std::nullopt), whatsappThread(QString()) };
    for (const RecentComposeThread &row : rows) {
        store->setPriority(ThreadPriorityLevel::urgent, row);
        // Goes through the overload with separate arguments as well, since a caller can reach the
        // store without a row.
        store->setPriority(ThreadPriorityLevel::urgent, row.platform, row.threadID, row.handle, std::nullopt,
            QStringLiteral("keep-tabs"));
        store->clearPriority(row);
        EXPECT_EQ(store->priority(row), std::nullopt);
    }
    // Neither a file nor a signal may come out of it: a thread without a key has to be turned away
    // before anything is written or published.
    EXPECT_FALSE(QFileInfo::exists(imessageFile()));
    EXPECT_FALSE(QFileInfo::exists(whatsappFile()));
    EXPECT_EQ(reloads.count(), 0);
}

TEST_F(ThreadPriorityStoreTest, SiblingsTakePartInLookupAndClear)
{
    // The files have to be in place before `makeStore`, because the store loads them while it is
    // being built and the clock does not move afterwards.
    writeInPlace(imessageFile(),
        R"({"schema_version":1,"priorities":{
            "10":{"level":3},"11":{"level":1,"reason":"sibling"},"12":{"level":2},"99":{"level":2}}})");
    writeInPlace(whatsappFile(),
        R"({"schema_version":1,"priorities":{"a@s.whatsapp.net":{"level":2,"reason":"own"},
            "b@s.whatsapp.net":{"level":2,"reason":"sibling"}}})");
    auto store = makeStore();

    RecentComposeThread row = imessageThread(10);
    // Thread 10 has level 3, thread 12 level 2 and thread 11 level 1. The lowest number is the
    // strongest flag, so the entry of 11 is the answer although it is listed last.
    row.consolidatedSiblings = { imessageThread(12), imessageThread(11) };
    const auto strongest = store->priority(row);
    ASSERT_TRUE(strongest);
    EXPECT_EQ(strongest->reason, QStringLiteral("sibling")); // the sibling's urgent beats the row's elevated

    RecentComposeThread whatsappRow = whatsappThread(QStringLiteral("a@s.whatsapp.net"));
    whatsappRow.consolidatedSiblings = { whatsappThread(QStringLiteral("b@s.whatsapp.net")) };
    EXPECT_EQ(store->priority(whatsappRow)->reason, QStringLiteral("own")); // equal levels: the row's own

    // A row without flags of its own still finds its sibling's.
    RecentComposeThread unflagged = imessageThread(50);
    // The first sibling has no key and must be passed over without ending the search, so that 12
    // with level 2 is still found.
    unflagged.consolidatedSiblings = { imessageThread(std::nullopt), imessageThread(12) };
    EXPECT_EQ(store->priority(unflagged)->level, 2);

    // Setting from a row flags the row's own thread only.
    RecentComposeThread fresh = imessageThread(20);
    fresh.consolidatedSiblings = { imessageThread(21) };
    store->setPriority(ThreadPriorityLevel::elevated, fresh);
    EXPECT_TRUE(store->imessage().contains(QStringLiteral("20")));
    EXPECT_FALSE(store->imessage().contains(QStringLiteral("21")));

    // Clearing from a row removes the row's and every sibling's key in one replacement.
    const ino_t before = inodeOf(imessageFile());
    // Created after the set above, so it counts the clear alone.
    QSignalSpy reloads(store.get(), &ThreadPriorityStore::reloaded);
    store->clearPriority(row);
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_NE(inodeOf(imessageFile()), before);
    // The file held 10, 11, 12, 20 and 99. The row is 10 with siblings 12 and 11, so three keys go
    // and 20 and 99 stay. A single reload signal shows that they did not go one by one.
    EXPECT_EQ(store->imessage().keys(), (QStringList { "20", "99" }));
    EXPECT_EQ(ThreadPriorityPolicy::parse(readBytes(imessageFile())).keys(), (QStringList { "20", "99" }));
}

// A hand-edited entry with a level outside 1 to 3 is no flag: it neither beats a sibling's real
// level nor takes a row's own away, and a row with nothing else stays unflagged.
TEST_F(ThreadPriorityStoreTest, HandEditedLevelsOutsideTheRangeAreIgnored)
{
    // 0 and -1 are smaller than the real level 2 and would win if the lowest number were picked
    // before the range check. The last two values are the ends of the signed 64-bit range, which
    // must be read without overflowing into a valid level.
    for (const char *level : { "0", "-1", "4", "99", "-9223372036854775808", "9223372036854775807" }) {
        SCOPED_TRACE(level);
        // Puts the same odd level on thread 11, with the reason "edited", and on thread 12,
        // without one, next to the real level 2 on thread 10.
        writeInPlace(imessageFile(),
            QByteArray(R"({"schema_version":1,"priorities":{"10":{"level":2,"reason":"real"},"11":{"level":)")
                + level + R"(,"reason":"edited"},"12":{"level":)" + level + "}}}");
        // Built anew in each round so that it loads the file just written.
        auto store = makeStore();

        RecentComposeThread row = imessageThread(10);
        row.consolidatedSiblings = { imessageThread(11) };
        const auto found = store->priority(row);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->level, 2);
        EXPECT_EQ(found->reason, QStringLiteral("real"));

        // The same pair with the roles swapped: now the row itself has the odd level and the
        // sibling the real one.
        RecentComposeThread edited = imessageThread(11);
        edited.consolidatedSiblings = { imessageThread(10) };
        EXPECT_EQ(store->priority(edited)->reason, QStringLiteral("real"))
            << "the sibling's real level shows";

        RecentComposeThread alone = imessageThread(12);
        EXPECT_EQ(store->priority(alone), std::nullopt);
        // The direct lookup by row id must ignore the odd level too, not just the lookup that
        // compares siblings.
        EXPECT_EQ(store->priority(Platform::IMessage, 11, QString()), std::nullopt);
    }
}

TEST_F(ThreadPriorityStoreTest, ChangesStartFromTheFileOnDisk)
{
    // Watching is off, so the store cannot learn of the other writer's change before `setPriority`
    // reads the file.
    auto store = makeStore(false);
    // Another writer adds a flag (and an out-of-range one) that the store has not read yet.
    writeInPlace(imessageFile(),
        R"({"schema_version":1,"priorities":{"5":{"level":1,"set_by":"mcp"},"6":{"level":7}}})");
    EXPECT_TRUE(store->imessage().isEmpty());
    store->setPriority(
        ThreadPriorityLevel::high, Platform::IMessage, 8, QString(), std::nullopt, QStringLiteral("user"));
    const ThreadPriorityMap onDisk = ThreadPriorityPolicy::parse(readBytes(imessageFile()));
    // Had the change started from the store's own empty map, key 5 would be lost. Reading first
    // keeps it, with its setter, and adds 8.
    EXPECT_EQ(onDisk.keys(), (QStringList { "5", "8" }));
    EXPECT_EQ(onDisk.value("5").setBy, QStringLiteral("mcp"));
    // Looks at the raw bytes because the parser drops level 7 anyway and would hide an entry that
    // was still in the file.
    EXPECT_FALSE(readBytes(imessageFile()).contains("\"6\""));
    // The published map also gains key 5, which this store never set itself.
    EXPECT_EQ(store->imessage(), onDisk);
}

TEST_F(ThreadPriorityStoreTest, ChangesThatAlterNothingWriteNothing)
{
    // A compact file with a key we do not know: any rewrite would change its bytes.
    const QByteArray original
        = R"({"schema_version":1,"future":1,"priorities":{"5":{"level":2,"set_at":"2026-01-02T03:04:05Z","set_by":"user"}}})";
    writeInPlace(imessageFile(), original);
    auto store = makeStore();
    // Equal bytes alone would not rule out a rewrite with the same content, so the inode is
    // compared as well.
    const ino_t inode = inodeOf(imessageFile());

    store->clearPriority(Platform::IMessage, 6, QString()); // not flagged
    RecentComposeThread row = imessageThread(7);
    row.consolidatedSiblings = { imessageThread(8) };
    store->clearPriority(row); // none of them flagged
    store->clearAfterSend({ { "platform", "imessage" }, { "threadID", 9 } });
    // The same flag again, at the same moment, by the same setter.
    store->setPriority(
        ThreadPriorityLevel::high, Platform::IMessage, 5, QString(), std::nullopt, QStringLiteral("user"));
    EXPECT_EQ(readBytes(imessageFile()), original);
    EXPECT_EQ(inodeOf(imessageFile()), inode);

    // A clear with nothing to clear creates no file either.
    store->clearPriority(Platform::WhatsApp, std::nullopt, QStringLiteral("a@s.whatsapp.net"));
    EXPECT_FALSE(QFileInfo::exists(whatsappFile()));

    // A real change does write.
    scheduler.advance(1000);
    store->setPriority(
        ThreadPriorityLevel::high, Platform::IMessage, 5, QString(), std::nullopt, QStringLiteral("user"));
    EXPECT_EQ(store->imessage().value("5").setAt, QStringLiteral("2026-01-02T03:04:06Z"));
    EXPECT_NE(readBytes(imessageFile()), original);
    EXPECT_TRUE(writeFailures().isEmpty());
}

TEST_F(ThreadPriorityStoreTest, FileOfAnotherSchemaVersionIsNeverReplaced)
{
    // The entry for 42 would be a normal flag under version 1, so an empty map shows that the
    // version decides and not the entries.
    const QByteArray newer = R"({"schema_version":2,"priorities":{"42":{"level":1,"tags":["x"]}}})";
    writeInPlace(imessageFile(), newer);
    auto store = makeStore();
    EXPECT_TRUE(store->imessage().isEmpty()); // reads as empty

    // The clear that follows every send finds nothing to clear and stays silent.
    store->clearAfterSend({ { "platform", "imessage" }, { "threadID", 42 }, { "handle", "+15550100" } });
    EXPECT_TRUE(writeFailures().isEmpty());

    // A set is refused and logged; the newer file stays as it was.
    store->setPriority(ThreadPriorityLevel::urgent, imessageThread(43));
    EXPECT_EQ(readBytes(imessageFile()), newer);
    const QStringList failures = writeFailures();
    // The size must be checked first, since `first()` below needs a list that is not empty.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("schema version 2")))
        << failures.first().toStdString();
    EXPECT_FALSE(failures.first().contains(home.path())) << "the log names no home folder";
    // The refusal goes to the log only. `lastError` is not set and no copy is moved aside, in
    // contrast to a damaged file.
    EXPECT_TRUE(store->lastError().isEmpty());
    EXPECT_TRUE(QDir(home.file(".orrin-mcp")).entryList({ "*.corrupt-*" }, QDir::Files).isEmpty());
}

TEST_F(ThreadPriorityStoreTest, DamagedFileIsMovedAsideBeforeAFreshOneIsWritten)
{
    // Four kinds of damage: JSON that ends too early, an entry without a level, a version given as
    // text, and a file of nothing but whitespace.
    const QByteArray damaged[] = {
        "{\"schema_version\":1,\"priorities\":{\"5\":{\"level\":1}", // cut short
        R"({"schema_version":1,"priorities":{"5":{"level":1},"6":{"reason":"no level"}}})",
        R"({"schema_version":"1","priorities":{"5":{"level":1}}})",
        "   \n",
    };
    int round = 0;
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        // Removes the copy moved aside in the round before, so each round starts with just the
        // damaged file in the folder.
        QDir(home.file(".orrin-mcp")).removeRecursively();
        writeInPlace(imessageFile(), bytes);
        // Gives each round its own second. The clock then stays put, so the stamp worked out below
        // matches the one in the file name.
        scheduler.setNow(kStart.addSecs(++round));
        auto store = makeStore();
        QSignalSpy errors(store.get(), &ThreadPriorityStore::lastErrorChanged);
        EXPECT_TRUE(store->imessage().isEmpty());

        // A clear finds nothing to change: the damaged file is left as it is.
        store->clearPriority(Platform::IMessage, 5, QString());
        // Damage is dealt with only when there is something to write; neither loading nor an empty
        // clear may touch the file.
        EXPECT_EQ(readBytes(imessageFile()), bytes);
        EXPECT_EQ(errors.count(), 0);

        store->setPriority(ThreadPriorityLevel::high, imessageThread(9));
        // Has to hold before the path is dereferenced on the next line.
        ASSERT_TRUE(store->lastMovedAsidePath());
        const QString saved = *store->lastMovedAsidePath();
        EXPECT_EQ(readBytes(saved), bytes);
        // The copy stays in the folder of the original, under the old name plus ".corrupt-" and
        // the time stamp.
        EXPECT_EQ(QFileInfo(saved).path(), QFileInfo(imessageFile()).path());
        EXPECT_EQ(QFileInfo(saved).fileName(),
            QStringLiteral("thread-priorities.json.corrupt-") + CorruptFile::stamp(scheduler.now()));
        EXPECT_EQ(errors.count(), 1);
        EXPECT_TRUE(store->lastError().contains(QFileInfo(saved).fileName()));
        // Nothing is salvaged from the damaged bytes: key 5 is readable in some of them, yet the
        // fresh file holds only 9.
        EXPECT_EQ(store->imessage().keys(), QStringList { "9" });
        EXPECT_EQ(ThreadPriorityPolicy::parse(readBytes(imessageFile())).keys(), QStringList { "9" });
        // Moving the file aside counts as a successful write, so the user-facing error is set
        // while the log records no failure.
        EXPECT_TRUE(writeFailures().isEmpty());
    }
}

TEST_F(ThreadPriorityStoreTest, NonFileInThePlaceOfThePrioritiesFileIsLeftAlone)
{
    const QString target = home.file("elsewhere.json");
    // A valid document with a real flag, so that an empty map proves the link was not followed.
    const QByteArray targetBytes = R"({"schema_version":1,"priorities":{"42":{"level":1}}})";
    writeInPlace(target, targetBytes);
    // The folder must exist before a link can be made in it.
    QDir().mkpath(home.file(".orrin-mcp"));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(imessageFile()).constData()), 0);
    QDir().mkpath(whatsappFile()); // a folder where the WhatsApp file should be

    auto store = makeStore();
    EXPECT_TRUE(store->imessage().isEmpty());
    EXPECT_TRUE(store->whatsapp().isEmpty());

    store->setPriority(ThreadPriorityLevel::high, imessageThread(7));
    store->setPriority(ThreadPriorityLevel::high, whatsappThread("a@s.whatsapp.net"));
    // One failure for each of the two sets, whether a link or a folder is in the way.
    EXPECT_EQ(writeFailures().size(), 2);
    // An atomic replacement would have put a plain file where the link is. The link, its target's
    // name and the target's bytes must all be unchanged.
    EXPECT_TRUE(QFileInfo(imessageFile()).isSymLink());
    EXPECT_EQ(QFileInfo(imessageFile()).symLinkTarget(), target);
    EXPECT_EQ(readBytes(target), targetBytes);
    EXPECT_TRUE(QFileInfo(whatsappFile()).isDir());
    // A write that failed must not be published either, or the map would show a flag that no file
    // holds.
    EXPECT_TRUE(store->imessage().isEmpty());
}

TEST_F(ThreadPriorityStoreTest, PicksUpAnotherWritersReplacementAfterTheQuietPeriod)
{
    // Only one of the two folders exists at the start, yet a change in either must be noticed,
    // including the creation of the missing folder.
    QDir().mkpath(home.file(".orrin-mcp"));
    // The WhatsApp folder does not exist yet: the server creates it later.
    auto store = makeStore();
    ASSERT_EQ(store->watchedPaths().size(), 2);
    QSignalSpy reloads(store.get(), &ThreadPriorityStore::reloaded);

    struct Write {
        QString path;
        const char *json;
        Platform platform;
        QString key;
    };
    const Write writes[] = {
        { imessageFile(), R"({"schema_version":1,"priorities":{"42":{"level":1,"set_by":"mcp"}}})",
            Platform::IMessage, "42" },
        { whatsappFile(), R"({"schema_version":1,"priorities":{"a@s.whatsapp.net":{"level":3}}})",
            Platform::WhatsApp, "a@s.whatsapp.net" },
    };
    for (const Write &write : writes) {
        SCOPED_TRACE(write.path.toStdString());
        // Drops the signals of the previous write, so that each round counts from zero.
        reloads.clear();
        // The other process replaces the whole file at once.
        ASSERT_TRUE(AtomicFile::writeAtomically(write.path, QByteArray(write.json)));
        // File events arrive in real time and need real waiting. Once the refresh is pending, only
        // the virtual clock decides when it runs.
        ASSERT_TRUE(eventually([&] { return store->isRefreshPending(); }));
        // Stops one millisecond before the delay is over: the old state must still show. The last
        // millisecond then brings exactly one reload.
        scheduler.advance(ThreadPriorityStore::kRefreshDelayMs - 1);
        EXPECT_FALSE(store->priorities(write.platform).contains(write.key));
        EXPECT_EQ(reloads.count(), 0);
        scheduler.advance(1);
        EXPECT_EQ(reloads.count(), 1);
        EXPECT_TRUE(store->priorities(write.platform).contains(write.key));
    }
}

TEST_F(ThreadPriorityStoreTest, BurstOfEventsGivesOneReloadAfterTheLast)
{
    // With watching off, the ten calls below are the only events, and their times are known
    // exactly.
    auto store = makeStore(false);
    QSignalSpy reloads(store.get(), &ThreadPriorityStore::reloaded);
    // Each call starts the delay over, so the calls merge into one pending reload instead of
    // queuing ten.
    for (int i = 0; i < 10; ++i) {
        store->scheduleRefresh();
        scheduler.advance(10);
    }
    // The last event came 10 ms ago.
    scheduler.advance(ThreadPriorityStore::kRefreshDelayMs - 11);
    EXPECT_EQ(reloads.count(), 0);
    scheduler.advance(1);
    EXPECT_EQ(reloads.count(), 1);
    // Leaves ample time for a second reload left over from the earlier calls to show up.
    scheduler.advance(10000);
    EXPECT_EQ(reloads.count(), 1);

    // Destroying the store drops a pending reload.
    store->scheduleRefresh();
    // Nothing is asserted after this. The advance runs past the delay, and a callback left in the
    // scheduler would then reach a destroyed store.
    store.reset();
    scheduler.advance(1000);
}

TEST_F(ThreadPriorityStoreTest, AfterSendClearReadsTheSendNotice)
{
    struct Case {
        const char *what;
        QVariantMap userInfo;
        bool clearsIMessage;
        bool clearsWhatsApp;
    };
    // A row id counts as an `int` or a 64-bit number but not as text, and the platform must be
    // exactly "imessage" or "whatsapp". Without a platform nothing is cleared, even though a
    // usable row id and handle are both there.
    const Case cases[] = {
        { "iMessage by row id", { { "platform", "imessage" }, { "threadID", 42 } }, true, false },
        { "iMessage row id as a 64-bit number", { { "platform", "imessage" }, { "threadID", qint64(42) } },
            true, false },
        { "WhatsApp by handle", { { "platform", "whatsapp" }, { "handle", "a@s.whatsapp.net" } }, false,
            true },
        { "row id as text is no row id", { { "platform", "imessage" }, { "threadID", "42" } }, false, false },
        { "no platform", { { "threadID", 42 }, { "handle", "a@s.whatsapp.net" } }, false, false },
        { "platform in another case", { { "platform", "iMessage" }, { "threadID", 42 } }, false, false },
        { "platform not text", { { "platform", 1 }, { "threadID", 42 } }, false, false },
        { "handle not text", { { "platform", "whatsapp" }, { "handle", 5 } }, false, false },
        { "no details", {}, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both files get a flag in every round, so a clear that reached the wrong platform would
        // show.
        writeInPlace(imessageFile(), R"({"schema_version":1,"priorities":{"42":{"level":1}}})");
        writeInPlace(whatsappFile(), R"({"schema_version":1,"priorities":{"a@s.whatsapp.net":{"level":1}}})");
        auto store = makeStore(false);
        store->clearAfterSend(c.userInfo);
        // The map is empty only if the flag was cleared, so it can be compared directly with the
        // expected outcome. Both files are checked in every case.
        EXPECT_EQ(ThreadPriorityPolicy::parse(readBytes(imessageFile())).isEmpty(), c.clearsIMessage);
        EXPECT_EQ(ThreadPriorityPolicy::parse(readBytes(whatsappFile())).isEmpty(), c.clearsWhatsApp);
    }
}
