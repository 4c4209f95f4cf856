/*
 * Exercises how a draft store turns the draft files in a temporary home into its in-memory list:
 * which files it lists, in what order, and what it reports about the ones it leaves out. A test
 * usually stages files with the builder, creates the store and waits for its first load; later
 * changes come in through reload() or through a folder event followed by a debounce. Debounce and
 * sweep timers run on a virtual scheduler, while file reads and folder events take real time, so
 * tests advance the one and poll for the other. The last tests cover what the store deletes: old
 * sent drafts and attachment snapshots.
 */
#include "drafts/DraftStore.h"

#include "core/IsoDate.h"
#include "drafts/ApprovalAuthenticator.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/DraftFileBuilder.h"
#include "support/Eventually.h"
#include "support/TempHome.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zarvo;

namespace {

using Folder = DraftFileBuilder::Folder;

// Start of the virtual clock. The sweep test computes its sent times back from this instant, so
// the ages it checks do not depend on the real date.
const QDateTime kLoadNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// Keeps the order of the list, so comparing the result with a literal list checks the sorting as
// well as which drafts are present.
QStringList idsOf(const DraftList &drafts)
{
    QStringList ids;
    for (const Draft &d : drafts)
        ids.append(d.id);
    return ids;
}

// Holds the store's collaborators but not the store itself, because most tests must put files on
// disk before the first load. The store is a local of each test body, so it is destroyed before
// the members it was constructed with.
class DraftStoreLoadingTest : public ::testing::Test {
protected:
    // Returns once the first load is in. Whatever that load should see has to be written before
    // this call. The wait uses EXPECT because gtest's ASSERT macros return void and cannot be used
    // in a function that returns a value; a timeout therefore marks the test failed but still
    // hands back the store.
    std::unique_ptr<DraftStore> makeStore()
    {
        auto store = std::make_unique<DraftStore>(scheduler, approvals, processes, home.path());
        EXPECT_TRUE(eventually([&] { return store->loaded(); }));
        return store;
    }

    // Only the id, the staged time and the platform vary. stagedAt goes into the file as given, so
    // short texts such as "2026" and "2027" are enough to fix an order. Without a platform the
    // draft lands in the iMessage folder.
    DraftFileFields draft(const QString &id, const QString &stagedAt, std::optional<QString> platform = {})
    {
        auto f
            = DraftFileBuilder::minimal(id, QStringLiteral("+12125550143"), QStringLiteral("hi"), stagedAt);
        f.platform = platform;
        return f;
    }

    // Declaration order matters here: approvals is initialised from secrets and files from
    // home.path(), so each must come after what it uses.
    TempHome home;
    VirtualScheduler scheduler { kLoadNow };
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
    DraftFileBuilder files { home.path() };
};

// With an empty home the store makes the iMessage folder and leaves the WhatsApp one absent
// without calling that an error. A store that created both folders would switch WhatsApp on for
// users who have never had it.
TEST_F(DraftStoreLoadingTest, EmptyStartCreatesTheIMessageFolderOnly)
{
    auto store = makeStore();
    EXPECT_TRUE(store->drafts().isEmpty());
    EXPECT_FALSE(store->lastRefreshError());
    EXPECT_TRUE(QFileInfo(home.file(QStringLiteral(".orrin-mcp/drafts"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral(".pelta-mcp/drafts"))));
    EXPECT_FALSE(store->whatsappEnabled());
}

// Newest first by the staged_at text compared as plain text, stable, the iMessage folder
// before the WhatsApp folder; entries that are not draft files are passed over silently.
TEST_F(DraftStoreLoadingTest, LoadsOrderedDraftsAndSkipsEverythingElse)
{
    // These two differ at the twentieth character: 'Z' here, '.' in the next one. 'Z' has the
    // higher character code, so newest-first text order puts plainZ ahead of fraction, although
    // fraction is 120 ms later as a time.
    files.write(draft(QStringLiteral("plainZ"), QStringLiteral("2026-01-02T10:00:05Z")));
    files.write(draft(QStringLiteral("fraction"), QStringLiteral("2026-01-02T10:00:05.120Z")));
    // tieI and tieW carry the same staged_at, so their relative place shows that the iMessage
    // folder is taken first and that the sort is stable.
    files.write(draft(QStringLiteral("tieI"), QStringLiteral("2026-01-01T00:00:00.000Z")));
    files.write(draft(
        QStringLiteral("tieW"), QStringLiteral("2026-01-01T00:00:00.000Z"), QStringLiteral("whatsapp")));
    files.write(draft(
        QStringLiteral("newest"), QStringLiteral("2026-02-01T00:00:00.000Z"), QStringLiteral("whatsapp")));
    // Good draft content for files whose names should rule them out. Its staged_at of "2027" would
    // sort to the head of the list if one were taken in, and its id matches none of the file
    // names, so a file treated as a draft would turn up in the error text instead.
    const QByteArray valid
        = DraftFileBuilder::serialize(draft(QStringLiteral("skipped"), QStringLiteral("2027")));
    files.writeRaw(Folder::IMessage, QStringLiteral("note.txt"), valid);
    files.writeRaw(Folder::IMessage, QStringLiteral(".hidden.json"), valid);
    files.writeRaw(Folder::IMessage, QStringLiteral("A.JSON"), valid);
    files.writeRaw(Folder::IMessage, QStringLiteral("bad.json"), "{ not json");
    // The brackets balance, so this is well-formed JSON; it is the nesting of 200 levels that
    // makes the reader refuse it. The expected report is the same as for text that is not JSON.
    files.writeRaw(
        Folder::IMessage, QStringLiteral("deep.json"), QByteArray(200, '[') + QByteArray(200, ']'));
    files.writeRaw(Folder::IMessage, QStringLiteral("list.json"), "[]");
    const QString imessage = files.draftsFolder(Folder::IMessage);
    // A directory with a draft-like name. It must be neither listed nor reported.
    ASSERT_TRUE(QDir().mkpath(imessage + QStringLiteral("/x.json")));
    // A FIFO named like a draft must neither hang the load nor count as a draft.
    ASSERT_EQ(::mkfifo(QFile::encodeName(imessage + QStringLiteral("/pipe.json")).constData(), 0600), 0);
    // A link is not followed, whatever it points to.
    const QString outside = home.file(QStringLiteral("outside.json"));
    {
        // The inner scope closes the file, so its content is on disk before the store reads the
        // folder.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DraftFileBuilder::serialize(draft(QStringLiteral("linked"), QStringLiteral("2027"))));
    }
    // The target is a good draft whose id matches the link's name, which leaves being a link as
    // the one reason to keep it out.
    ASSERT_TRUE(QFile::link(outside, imessage + QStringLiteral("/linked.json")));

    auto store = makeStore();
    // WhatsApp is on from the start because the drafts written above already made its folder.
    ASSERT_TRUE(store->whatsappEnabled());
    EXPECT_EQ(idsOf(store->drafts()),
        (QStringList { QStringLiteral("newest"), QStringLiteral("plainZ"), QStringLiteral("fraction"),
            QStringLiteral("tieI"), QStringLiteral("tieW") }));
    // The damaged drafts are named (so a user learns that a staged draft did not arrive); the
    // files that are no drafts at all are not.
    ASSERT_TRUE(store->lastRefreshError());
    // Checked piece by piece below, so the test does not depend on the order in which the folder's
    // entries were read.
    const QString error = *store->lastRefreshError();
    for (const char *named : { "drafts/bad.json: the draft file is not readable JSON",
             "drafts/deep.json: the draft file is not readable JSON",
             "drafts/list.json: the draft file is not readable JSON",
             "drafts/linked.json: the draft file is a symbolic link, so it is not listed" })
        EXPECT_TRUE(error.contains(QString::fromLatin1(named))) << named << " in " << error.toStdString();
    for (const char *unnamed : { "note.txt", "hidden", "A.JSON", "x.json", "pipe.json" })
        EXPECT_FALSE(error.contains(QString::fromLatin1(unnamed))) << unnamed << " in " << error.toStdString();
    // The same files for the user: one sentence each, in words, with no parser's detail.
    const QStringList expectedNotices {
        QStringLiteral("\u201Cbad.json\u201D in the iMessage drafts is damaged, or is not a draft file, so it is not listed."),
        QStringLiteral("\u201Cdeep.json\u201D in the iMessage drafts is damaged, or is not a draft file, so it is not listed."),
        QStringLiteral("\u201Clinked.json\u201D in the iMessage drafts is a link to another file, and a draft must be a "
                       "file of its own, so it is not listed."),
        QStringLiteral("\u201Clist.json\u201D in the iMessage drafts is damaged, or is not a draft file, so it is not listed."),
    };
    // Sorted for the same reason: the expected list is in file name order, with "linked" before
    // "list" because 'n' comes before 's'.
    QStringList notices = store->lastRefreshNotices();
    notices.sort();
    EXPECT_EQ(notices, expectedNotices);
    EXPECT_TRUE(QFile::exists(imessage + QStringLiteral("/bad.json"))) << "undecodable files stay in place";
}

TEST_F(DraftStoreLoadingTest, ListingFailuresNameTheFolderAndClearOnTheNextCleanLoad)
{
    // An empty plain file takes the place of each drafts folder. The path then exists but cannot
    // be listed, which the system reports as ENOTDIR.
    for (const QString &folder : { QStringLiteral(".orrin-mcp"), QStringLiteral(".pelta-mcp") }) {
        ASSERT_TRUE(QDir().mkpath(home.file(folder)));
        QFile blocker(home.file(folder + QStringLiteral("/drafts")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto store = makeStore();
    // The message names the last path component, "drafts", for either folder, so two failures give
    // the same text twice, joined by "; ".
    const QString one = QStringLiteral("drafts: ") + QString::fromLocal8Bit(std::strerror(ENOTDIR));
    EXPECT_EQ(store->lastRefreshError(), one + QStringLiteral("; ") + one);

    // Both blockers go, but just the iMessage folder is made again. The missing WhatsApp folder is
    // now an ENOENT error, whereas on a fresh start its absence goes unreported.
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral(".orrin-mcp/drafts"))));
    ASSERT_TRUE(QFile::remove(home.file(QStringLiteral(".pelta-mcp/drafts"))));
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral(".orrin-mcp/drafts"))));
    store->reload();
    EXPECT_EQ(
        store->lastRefreshError(), QStringLiteral("drafts: ") + QString::fromLocal8Bit(std::strerror(ENOENT)))
        << "the WhatsApp folder, once seen, is still read";
    // With both folders listable the next load succeeds, and the old error must not linger.
    ASSERT_TRUE(QDir().mkpath(home.file(QStringLiteral(".pelta-mcp/drafts"))));
    store->reload();
    EXPECT_FALSE(store->lastRefreshError());
}

// A draft is known by its file. A file holding another draft's id is not listed, whichever of
// the two is read first, so nothing done to it (reading it again, editing, discarding) can reach
// the other draft's file; the store says which file it left out, as it does for one over the size
// cap, and says nothing more once the file is gone.
TEST_F(DraftStoreLoadingTest, FilesLeftOutForTheirOwnReasonAreReportedByName)
{
    // The four cases cross name order with write order, so the outcome cannot hang on the order in
    // which the folder happens to return the two files.
    struct Case {
        const char *name;
        QString impostorFile; // holds the id "b", beside b.json of another person
        bool impostorFirst; // written before b.json
    };
    const Case cases[] = {
        { "named before, written first", QStringLiteral("a.json"), true },
        { "named before, written last", QStringLiteral("a.json"), false },
        { "named after, written first", QStringLiteral("z.json"), true },
        { "named after, written last", QStringLiteral("z.json"), false },
    };
    const QString imessage = files.draftsFolder(Folder::IMessage);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty folder; otherwise the a.json or z.json of an earlier case
        // would be reported as well.
        QDir(imessage).removeRecursively();
        auto real = DraftFileBuilder::minimal(QStringLiteral("b"), QStringLiteral("+12125550143"),
            QStringLiteral("for Bo"), QStringLiteral("2026-01-01T00:00:00.000Z"));
        // Staged a day later and for another number. If the store chose by date, or let the last
        // file read win, this recipient would show up under the id "b".
        auto impostor = DraftFileBuilder::minimal(QStringLiteral("b"), QStringLiteral("+14155550199"),
            QStringLiteral("for Cy"), QStringLiteral("2026-01-02T00:00:00.000Z"));
        // Written raw because files.write() names the file after the draft's id, and here the two
        // have to differ.
        const auto writeImpostor = [&] {
            files.writeRaw(Folder::IMessage, c.impostorFile, DraftFileBuilder::serialize(impostor));
        };
        if (c.impostorFirst)
            writeImpostor();
        const QString realPath = files.write(real);
        if (!c.impostorFirst)
            writeImpostor();
        QFile realFile(realPath);
        ASSERT_TRUE(realFile.open(QIODevice::ReadOnly));
        // Kept to show later that loading and reading by id leave the real draft's file byte for
        // byte as it was.
        const QByteArray before = realFile.readAll();
        realFile.close();

        auto store = makeStore();

        ASSERT_EQ(idsOf(store->drafts()), QStringList { QStringLiteral("b") });
        EXPECT_EQ(store->drafts().first().to_handle, QStringLiteral("+12125550143"));
        EXPECT_EQ(store->lastRefreshError(),
            QStringLiteral("drafts/") + c.impostorFile
                + QStringLiteral(": the draft's id is not the file's name, so it is not listed"));
        // The same rule holds when the file is read directly by path, so going around the list
        // does not bring the impostor in.
        EXPECT_FALSE(DraftStore::readDraftFile(imessage + QLatin1Char('/') + c.impostorFile));
        ASSERT_TRUE(store->readDraft(QStringLiteral("b")));
        EXPECT_EQ(store->readDraft(QStringLiteral("b"))->body, QStringLiteral("for Bo"));
        // The file name of an impostor is no id either: in the two a.json cases a file for "a"
        // exists, yet nothing is returned because its content says "b".
        EXPECT_FALSE(store->readDraft(QStringLiteral("a")));
        ASSERT_TRUE(realFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(realFile.readAll(), before);
        realFile.close();
        EXPECT_TRUE(QFile::exists(imessage + QLatin1Char('/') + c.impostorFile)) << "left for the user";
    }

    // Over the 8 MiB cap, under a folder of its own: named, and the other folder still read.
    QDir(imessage).removeRecursively();
    files.write(DraftFileBuilder::minimal(QStringLiteral("small"), QStringLiteral("+12125550143"),
        QStringLiteral("hi"), QStringLiteral("2026-01-01T00:00:00.000Z")));
    // The body alone has as many one-byte characters as the cap allows, so the JSON around it
    // pushes the file over the limit.
    auto huge = DraftFileBuilder::minimal(QStringLiteral("huge"), QStringLiteral("+12125550143"),
        QString(DraftStore::kMaxDraftFileBytes, QLatin1Char('x')),
        QStringLiteral("2026-01-01T00:00:00.000Z"));
    files.write(huge);
    auto store = makeStore();
    EXPECT_EQ(idsOf(store->drafts()), QStringList { QStringLiteral("small") });
    EXPECT_EQ(store->lastRefreshError(),
        QStringLiteral(
            "drafts/huge.json: the draft file is larger than the 8 MB a draft may be, so it is not "
            "listed"));
    // Errors describe the latest load rather than piling up, so removing the file and loading
    // again clears the report.
    ASSERT_TRUE(QFile::remove(imessage + QStringLiteral("/huge.json")));
    store->reload();
    EXPECT_FALSE(store->lastRefreshError());

    // A file that is not a draft a client could mean (a wrong value, damaged JSON) is named with
    // what is wrong with it, and the good drafts beside it are still listed.
    const struct {
        const char *file;
        QByteArray content;
        // A prefix of the expected message. For a damaged file the parser's own detail follows the
        // opening bracket, so the test compares the start and the closing words and leaves the
        // middle open. In the first entry the platform is spelled "WhatsApp", while the accepted
        // text elsewhere in these tests is "whatsapp".
        const char *says;
    } damaged[] = {
        { "wrong-platform.json",
            R"({"id":"wrong-platform","to_handle":"+12125550143","body":"hi","staged_at":"2026-01-01T00:00:00Z","platform":"WhatsApp"})",
            "drafts/wrong-platform.json: the draft could not be read (platform" },
        { "cut.json", R"({"id":"cut","to_handle":)", "drafts/cut.json: the draft file is not readable JSON (" },
        { "list.json", "[1, 2]", "drafts/list.json: the draft file is not readable JSON (" },
    };
    for (const auto &d : damaged) {
        SCOPED_TRACE(d.file);
        files.writeRaw(Folder::IMessage, QString::fromLatin1(d.file), d.content);
        store->reload();
        EXPECT_EQ(idsOf(store->drafts()), QStringList { QStringLiteral("small") });
        ASSERT_TRUE(store->lastRefreshError());
        EXPECT_TRUE(store->lastRefreshError()->startsWith(QString::fromLatin1(d.says)))
            << store->lastRefreshError()->toStdString();
        EXPECT_TRUE(store->lastRefreshError()->endsWith(QStringLiteral("so it is not listed")));
        // Removed before the next entry, since startsWith() needs the next file's message to be
        // the first in the error.
        ASSERT_TRUE(QFile::remove(imessage + QLatin1Char('/') + QString::fromLatin1(d.file)));
    }
}

TEST_F(DraftStoreLoadingTest, WhatsAppFolderMadeLaterIsReadOnlyAfterTheStoreWritesToIt)
{
    auto store = makeStore();
    // This makes the WhatsApp folder behind the store's back, after a first load that did not find
    // it.
    files.write(draft(
        QStringLiteral("foreign"), QStringLiteral("2026-01-01T00:00:00.000Z"), QStringLiteral("whatsapp")));
    store->reload();
    EXPECT_TRUE(store->drafts().isEmpty());
    EXPECT_TRUE(store->readDraft(QStringLiteral("foreign"))) << "a single read looks in both folders";

    // Reading a WhatsApp draft is a simple way to get a complete one; only the id is changed, so
    // the write goes to the WhatsApp folder under a new name.
    Draft own = *store->readDraft(QStringLiteral("foreign"));
    own.id = QStringLiteral("own");
    // The store's own write is what turns WhatsApp on. The reload after it lists the foreign draft
    // too, which the reload before it had passed over.
    ASSERT_TRUE(store->writeDraft(own));
    EXPECT_TRUE(store->whatsappEnabled());
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral(".pelta-mcp/drafts/own.json"))));
    store->reload();
    EXPECT_EQ(idsOf(store->drafts()), (QStringList { QStringLiteral("foreign"), QStringLiteral("own") }));

    // From now on the WhatsApp folder is watched too.
    files.write(draft(QStringLiteral("watched"), QStringLiteral("2027"), QStringLiteral("whatsapp")));
    // The folder event arrives in real time but the debounce counts virtual time. Each poll
    // therefore advances a full debounce period, so that a countdown started since the last poll
    // can run out.
    ASSERT_TRUE(eventually([&] {
        scheduler.advance(DraftStore::kWatchDebounceMs);
        return store->drafts().size() == 3;
    }));
    EXPECT_EQ(store->drafts().first().id, QStringLiteral("watched"));
}

TEST_F(DraftStoreLoadingTest, DraftIdsMustBeSafeBeforeTheyBecomeFileNames)
{
    // The length limit is tested from both sides, 128 accepted and 129 refused. The rest shows
    // that letters, digits, '-' and '_' pass, while an empty id, dots, slashes, spaces and
    // non-ASCII letters do not.
    const struct {
        QString id;
        bool safe;
    } cases[] = {
        { QString(128, QLatin1Char('a')), true },
        { QStringLiteral("A-z_09"), true },
        { QString(129, QLatin1Char('a')), false },
        { QString(), false },
        { QStringLiteral("a.b"), false },
        { QStringLiteral("a/b"), false },
        { QStringLiteral("a b"), false },
        { QStringLiteral("caf\u00e9"), false },
        { QStringLiteral(".."), false },
    };
    // A real draft named "a", so that the path "../drafts/a" used below would lead to an existing
    // file if ids were joined to the folder unchecked.
    files.write(draft(QStringLiteral("a"), QStringLiteral("2026")));
    auto store = makeStore();
    for (const auto &c : cases) {
        EXPECT_EQ(DraftStore::isSafeDraftID(c.id), c.safe) << c.id.toStdString();
        if (!c.safe) {
            EXPECT_FALSE(store->readDraft(c.id));
        }
    }
    // An unsafe id that would name a real file through a path still finds nothing.
    EXPECT_FALSE(store->readDraft(QStringLiteral("../drafts/a")));
    EXPECT_TRUE(store->readDraft(QStringLiteral("a")));
}

// Folder events restart a 150 ms countdown; the reload after it runs once for a burst.
TEST_F(DraftStoreLoadingTest, BurstOfEventsGivesOneLoadAfterTheQuietPeriod)
{
    // Written before the store starts, so that no real folder event restarts the countdown.
    files.write(draft(QStringLiteral("late"), QStringLiteral("2026")));
    auto store = makeStore();
    QSignalSpy published(store.get(), &DraftStore::draftsChanged);
    // The events fall at 0, 10, up to 90 ms, and the loop ends at 100 ms. Each one restarts the
    // countdown, so the load is due at 90 + 150 = 240 ms.
    for (int i = 0; i < 10; ++i) {
        store->scheduleWatchRefresh();
        scheduler.advance(10);
    }
    // Now at 239 ms, one short of the deadline. Had the countdown run from the first event, the
    // load would have started at 150 ms. Pending events are processed next, so a result already
    // waiting for delivery would be counted.
    scheduler.advance(139);
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 0);
    scheduler.advance(1);
    ASSERT_TRUE(eventually([&] { return published.count() == 1; })) << published.count();
    EXPECT_EQ(idsOf(store->drafts()), QStringList { QStringLiteral("late") });
    // A short real wait gives a second, unwanted load the chance to publish before the final
    // count.
    QTest::qWait(20);
    EXPECT_EQ(published.count(), 1);
}

// A background load that a newer load has overtaken never publishes its older result.
TEST_F(DraftStoreLoadingTest, OvertakenBackgroundLoadIsNotPublished)
{
    files.write(draft(QStringLiteral("first"), QStringLiteral("2026")));
    auto store = makeStore();
    QSignalSpy published(store.get(), &DraftStore::draftsChanged);
    store->scheduleWatchRefresh();
    scheduler.advance(DraftStore::kWatchDebounceMs); // the background load starts
    // Written after the background load was started, so that load may or may not have seen it.
    // Just the reload below is certain to include both drafts.
    files.write(draft(QStringLiteral("second"), QStringLiteral("2027")));
    store->reload();
    // reload() publishes before it returns, hence no polling here.
    ASSERT_EQ(published.count(), 1);
    // Both steps are needed before counting again: the first lets the overtaken load finish, the
    // second delivers whatever it queued for this thread. Without them the count could still be 1
    // simply because the old result had not arrived yet.
    store->waitForBackgroundLoads();
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(idsOf(store->drafts()), (QStringList { QStringLiteral("second"), QStringLiteral("first") }));
}

// Qt's raster engine splits large fills onto the global pool and the GUI thread waits for the
// pieces, so a load must neither take that pool's threads nor wait for them: with every one of
// them busy, the first load is still read and published.
TEST_F(DraftStoreLoadingTest, BackgroundLoadDoesNotRunOnTheGlobalPool)
{
    files.write(draft(QStringLiteral("first"), QStringLiteral("2026")));
    QThreadPool &global = *QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its limit is saved here and put back
    // below for the tests that follow.
    const int threads = global.maxThreadCount();
    global.setMaxThreadCount(1);
    QSemaphore busy;
    // Fills the pool's single thread until the semaphore is released. The task holds a reference
    // to busy, so it must end before this function does.
    global.start([&busy] { busy.acquire(); });
    auto store = makeStore();
    // Kept in a variable and asserted after the clean-up. Returning early here would leave the
    // pool blocked and its limit changed.
    const bool loaded = eventually([&] { return store->loaded(); });
    busy.release();
    global.waitForDone();
    global.setMaxThreadCount(threads);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(idsOf(store->drafts()), QStringList { QStringLiteral("first") });
}

TEST_F(DraftStoreLoadingTest, DraftWrittenByAnotherProcessIsPublishedAfterTheWatch)
{
    auto store = makeStore();
    files.write(draft(QStringLiteral("external"), QStringLiteral("2026")));
    // Nothing calls reload(): the folder watch has to notice the file, and each poll advances the
    // virtual clock so that the debounce can expire.
    ASSERT_TRUE(eventually([&] {
        scheduler.advance(DraftStore::kWatchDebounceMs);
        return store->drafts().size() == 1;
    }));
}

TEST_F(DraftStoreLoadingTest, SweepRemovesIMessageDraftsSentMoreThanAWeekAgo)
{
    // Formats the virtual start time minus the given seconds, in the date form the draft files
    // use.
    const auto sentAgo = [](qint64 seconds) { return IsoDate::format(kLoadNow.addSecs(-seconds)); };
    const QString keepUuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    const QString goneUuid = QStringLiteral("22222222-2222-4222-8222-222222222222");
    const QString laterUuid = QStringLiteral("33333333-3333-4333-8333-333333333333");
    // A week is 604800 s and the limit is exclusive: a draft sent exactly that long ago stays, one
    // second more and it goes. WhatsApp drafts stay whatever their age, as do drafts with no sent
    // time or one that cannot be parsed.
    const struct {
        QString id;
        std::optional<QString> sentAt;
        std::optional<QString> platform;
        bool swept;
    } cases[] = {
        { keepUuid, sentAgo(604800), {}, false },
        { goneUuid, sentAgo(604801), {}, true },
        { QStringLiteral("whatsapp-old"), sentAgo(365LL * 86400), QStringLiteral("whatsapp"), false },
        { QStringLiteral("unparsable"), QStringLiteral("last week"), {}, false },
        { QStringLiteral("pending"), {}, {}, false },
        { laterUuid, sentAgo(604800 - 3600), {}, false },
    };
    for (const auto &c : cases) {
        auto f = draft(c.id, QStringLiteral("2026"), c.platform);
        f.sentAt = c.sentAt;
        files.write(f);
        // The platform is either absent or "whatsapp" in this table, so its mere presence picks
        // the folder.
        const QString folder = c.platform ? QStringLiteral(".pelta-mcp") : QStringLiteral(".orrin-mcp");
        home.mkdir(folder + QStringLiteral("/draft-attachments/") + c.id);
    }
    // The checks below do not poll, so they rely on the first sweep being finished by the time
    // loaded() turns true.
    auto store = makeStore();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const bool present = store->readDraft(c.id).has_value();
        EXPECT_EQ(present, !c.swept);
        const QString folder = c.platform ? QStringLiteral(".pelta-mcp") : QStringLiteral(".orrin-mcp");
        // A swept draft takes its snapshot folder along, while the snapshots of the drafts that
        // stay are untouched.
        EXPECT_EQ(
            QFileInfo::exists(home.file(folder + QStringLiteral("/draft-attachments/") + c.id)), !c.swept);
    }
    EXPECT_FALSE(idsOf(store->drafts()).contains(goneUuid));

    // The sweep comes back every six hours: by then the draft sent an hour short of a week
    // has passed the limit.
    scheduler.advance(DraftStore::kSweepIntervalMs - 1);
    EXPECT_TRUE(store->readDraft(laterUuid));
    // This millisecond completes the six hours. The draft's age goes from 601200 s to 601200 +
    // 21600 = 622800 s, which is over 604800.
    scheduler.advance(1);
    EXPECT_TRUE(eventually([&] { return !store->readDraft(laterUuid); }));
}

TEST_F(DraftStoreLoadingTest, SnapshotRemovalTakesOnlyUuidNamedRegularFiles)
{
    const QString id = QStringLiteral("44444444-4444-4444-8444-444444444444");
    const QString dir = home.mkdir(QStringLiteral(".orrin-mcp/draft-attachments/") + id);
    const QString fileUuid = QStringLiteral("55555555-5555-4555-9555-555555555555");
    // Reports success only if the byte was written, so a failed setup stops the test rather than
    // letting a later "does not exist" check pass by accident.
    const auto touch = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    ASSERT_TRUE(touch(dir + QLatin1Char('/') + fileUuid + QStringLiteral(".jpg")));
    ASSERT_TRUE(touch(dir + QStringLiteral("/notes.txt")));
    // The directory, the FIFO and the link all have UUID names, so their kind is the sole reason
    // for keeping them. With them and notes.txt left inside, the folder has to stay too.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/66666666-6666-4666-a666-666666666666")));
    const QString fifo = dir + QStringLiteral("/77777777-7777-4777-b777-777777777777.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString outside = home.file(QStringLiteral("keep.txt"));
    ASSERT_TRUE(touch(outside));
    const QString link = dir + QStringLiteral("/88888888-8888-4888-8888-888888888888");
    ASSERT_TRUE(QFile::link(outside, link));
    // "abcdef" has the characters of an acceptable draft id but is not a UUID. Snapshot removal is
    // stricter than reading and must leave this folder alone, even though the file in it has a
    // UUID name.
    const QString lettersOnly = home.mkdir(QStringLiteral(".orrin-mcp/draft-attachments/abcdef"));
    ASSERT_TRUE(touch(lettersOnly + QLatin1Char('/') + fileUuid));

    auto store = makeStore();
    store->removeAttachmentSnapshot(id, Platform::IMessage);
    store->removeAttachmentSnapshot(QStringLiteral("abcdef"), Platform::IMessage);
    store->removeAttachmentSnapshot(QStringLiteral("../x"), Platform::IMessage);
    EXPECT_FALSE(QFile::exists(dir + QLatin1Char('/') + fileUuid + QStringLiteral(".jpg")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/66666666-6666-4666-a666-666666666666")).isDir());
    EXPECT_TRUE(QFileInfo(fifo).exists());
    // Asks about the link itself. exists() would follow it and answer for keep.txt instead.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(lettersOnly + QLatin1Char('/') + fileUuid));

    // Once only snapshot files were in it, the folder goes too; WhatsApp snapshots live apart.
    const QString whatsapp = home.mkdir(QStringLiteral(".pelta-mcp/draft-attachments/") + id);
    // The same id is used under both platforms, and this file has no extension, so the extension
    // is optional. Removing the WhatsApp snapshot must not reach the iMessage folder of that name.
    ASSERT_TRUE(touch(whatsapp + QLatin1Char('/') + fileUuid));
    store->removeAttachmentSnapshot(id, Platform::WhatsApp);
    EXPECT_FALSE(QFileInfo::exists(whatsapp));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

} // namespace
