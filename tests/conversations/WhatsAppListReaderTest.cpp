/*
 * Exercises WhatsAppListReader, which turns a local SQLite message cache into a paged list of
 * threads, newest first. A test that reads the list sets up a temporary home, writes a cache at
 * the path the reader itself reports, loads it and compares ids, titles, unread counts, cursors
 * and status. The helpers place threads and messages at small second offsets from one fixed
 * instant, so order and unread counts can be worked out by hand. The last two tests need no cache:
 * they check how a handle is shown and the exact text of the reference SQL.
 */
#include "conversations/WhatsAppListReader.h"
#include "core/SqliteDatabase.h"

#include "core/AppStoragePaths.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace zarvo;

namespace {

using Thread = WhatsAppCacheBuilder::ThreadSpec;
using Contact = WhatsAppCacheBuilder::ContactSpec;
using Message = WhatsAppCacheBuilder::MessageSpec;

// Offsets keep the tests readable: waAt(300) is 300 seconds after the fixed base, in UTC, so
// results don't depend on the machine's clock or time zone.
QDateTime waAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(1'700'000'000 + seconds, Qt::UTC);
}

// The same instant in milliseconds, the unit of the raw times and cursors: rawAt(300) is
// 1'700'000'300'000.
qint64 rawAt(qint64 seconds)
{
    return waAt(seconds).toMSecsSinceEpoch();
}

// A message from the other side (or from the user) that leaves the thread's stored time alone.
Message waMessage(const QString &jid, qint64 seconds, bool fromMe = false)
{
    Message spec;
    spec.threadJid = jid;
    spec.at = waAt(seconds);
    spec.fromMe = fromMe;
    spec.body = QStringLiteral("hi");
    spec.touchThread = false;
    return spec;
}

// An omitted seen time leaves lastSeenAt unset, which the reader treats differently from an early
// seen time: nothing counts as unread.
Thread thread(const QString &jid, qint64 lastSeconds, std::optional<qint64> seenSeconds = std::nullopt,
    std::optional<QString> name = std::nullopt)
{
    Thread spec;
    spec.jid = jid;
    spec.displayName = name;
    spec.lastMessageAt = waAt(lastSeconds);
    // Tests the optional, not its value, so an offset of 0 would still store a seen time.
    if (seenSeconds)
        spec.lastSeenAt = waAt(*seenSeconds);
    return spec;
}

// Keeps the rows' order, so comparing the result checks sorting as well as membership.
QStringList waIds(const WhatsAppListRead &read)
{
    QStringList out;
    for (const WhatsAppThread &row : read.rows)
        out.append(row.thread.id);
    return out;
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but not the calling
// test. The local QFile closes on return, so the JSON is fully written before the next load.
void writeWhatsAppContacts(const TempHome &home, const QByteArray &json)
{
    QDir().mkpath(home.file(QStringLiteral(".orrin-mcp")));
    QFile file(home.file(QStringLiteral(".orrin-mcp/contacts-cache.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
}

const QString kAnn = QStringLiteral("15550000001@s.whatsapp.net");
const QString kBen = QStringLiteral("447700900123@s.whatsapp.net");
const QString kCleo = QStringLiteral("15550000003@s.whatsapp.net");
const QString kDan = QStringLiteral("15550000004@s.whatsapp.net");
const QString kFamily = QStringLiteral("120363000000000001@g.us");
const QString kBareGroup = QStringLiteral("120363000000000002@g.us");

// Six threads covering every source of a title.
void buildNamedCache(WhatsAppCacheBuilder &cache)
{
    // The stored times fall from 600 to 100 in the order added, and the tests that use this cache
    // match rows to expectations by that position.
    cache.addThread(thread(kAnn, 600)); // push name only
    cache.addContact({ kAnn, std::nullopt, QStringLiteral("Ann"), false });
    // The blanks and the line break around the name are deliberate: the title is expected to be
    // trimmed to "Ben (work)".
    cache.addThread(thread(kBen, 500, std::nullopt, QStringLiteral("  Ben (work) \n")));
    cache.addContact({ kBen, QStringLiteral("Benjamin"), QStringLiteral("benny"), false });
    cache.addThread(thread(kCleo, 400)); // contact's own name beats the push name
    cache.addContact({ kCleo, QStringLiteral("Cleo"), QStringLiteral("cleo!"), false });
    cache.addThread(thread(kDan, 300)); // nothing at all
    cache.addThread(thread(kFamily, 200, std::nullopt, QStringLiteral("Family")));
    cache.addThread(thread(kBareGroup, 100)); // a group without any name
    // A thread without messages isn't listed, so each gets one. At offset 50 it is older than all
    // the stored times, which shows that order follows the thread's time and not its messages.
    for (const QString &jid : { kAnn, kBen, kCleo, kDan, kFamily, kBareGroup })
        cache.addMessage(waMessage(jid, 50));
}

} // namespace

// Covers the basic contract in one load: which threads appear, in what order, how unread is
// counted, and which fields of a record stay empty.
TEST(WhatsAppListReader, ListsThreadsWithMessagesNewestFirstWithUnreadCounts)
{
    // Held in a named local so that it lasts until the test ends; a temporary would be gone at the
    // semicolon, before the reader runs.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
    const QString seen = QStringLiteral("15550000010@s.whatsapp.net");
    const QString neverSeen = QStringLiteral("15550000011@s.whatsapp.net");
    const QString empty = QStringLiteral("15550000012@s.whatsapp.net");
    const QString caughtUp = QStringLiteral("15550000013@s.whatsapp.net");
    cache.addThread(thread(empty, 900)); // newest, but holds no message
    // Seen at 150 with messages at 100, 200 and 300: the last two are later, so unread is 2. The
    // user's own message at 250 would make it 3 if it were counted.
    cache.addThread(thread(seen, 300, 150));
    for (const qint64 s : { 100, 200, 300 })
        cache.addMessage(waMessage(seen, s));
    cache.addMessage(waMessage(seen, 250, true)); // the user's own messages never count
    cache.addThread(thread(neverSeen, 200)); // no seen time: nothing counts as unread
    for (const qint64 s : { 10, 20, 30 })
        cache.addMessage(waMessage(neverSeen, s));
    cache.addThread(thread(caughtUp, 100, 100)); // a message exactly at the seen time is seen
    cache.addMessage(waMessage(caughtUp, 100));

    const WhatsAppListRead read = WhatsAppListReader::loadWhatsApp(10);
    ASSERT_EQ(read.status, WhatsAppCacheReadStatus::Complete);
    // Stops the test on a wrong list, so the indexing into expectedUnread and rows[0] below stays
    // in range.
    ASSERT_EQ(waIds(read),
        QStringList({ QStringLiteral("whatsapp-") + seen, QStringLiteral("whatsapp-") + neverSeen,
            QStringLiteral("whatsapp-") + caughtUp }));
    const int expectedUnread[] = { 2, 0, 0 };
    for (qsizetype i = 0; i < read.rows.size(); ++i)
        EXPECT_EQ(read.rows[i].thread.unreadCount, expectedUnread[i]) << i;

    const RecentComposeThread &first = read.rows[0].thread;
    EXPECT_EQ(first.platform, Platform::WhatsApp);
    EXPECT_EQ(first.handle, seen);
    EXPECT_FALSE(first.threadID.has_value());
    EXPECT_FALSE(first.isGroup);
    EXPECT_FALSE(first.chatGUID.has_value());
    EXPECT_FALSE(first.serviceName.has_value());
    // The preview stays empty and the from-me flag false even though the thread has messages with
    // a body: the list doesn't fill them in.
    EXPECT_TRUE(first.lastMessagePreview.isEmpty());
    EXPECT_FALSE(first.lastMessageFromMe);
    EXPECT_EQ(first.lastMessageDate, waAt(300));
    EXPECT_EQ(read.rows[0].rawLastMessageTs, rawAt(300));
    // The cursor for the next page is the time of the last row read, here the caught-up thread at
    // 100, not the newest one.
    EXPECT_EQ(read.lastRawTs, rawAt(100));
    // Three and not four: the thread without messages is left out before rows are counted.
    EXPECT_EQ(read.rawRowCount, 3);
}

// The reader reads a page's messages through the cache's thread index when it has one and in one
// pass when it has none: the list is the same either way.
TEST(WhatsAppListReader, ReadsTheSameListWhateverIndexesTheCacheHas)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = WhatsAppListReader::cachePath();
    {
        // The inner block ends the builder's life before the file is read and its schema changed
        // below.
        WhatsAppCacheBuilder cache(path);
        buildNamedCache(cache);
        // Ann's messages are at 40, 45, 50, 55 and 65, the one at 50 coming from buildNamedCache.
        // Seen at 40, she has four unread.
        cache.setLastSeen(kAnn, waAt(40));
        // The family group has messages at 50 and 70 and the user's own at 80. Seen at 60, only
        // the one at 70 counts.
        cache.setLastSeen(kFamily, waAt(60));
        for (const qint64 s : { 40, 45, 55, 65 }) // one exactly at the seen time: seen
            cache.addMessage(waMessage(kAnn, s));
        cache.addMessage(waMessage(kFamily, 70));
        cache.addMessage(waMessage(kFamily, 80, true));
        cache.addThread(thread(QStringLiteral("15550000099@s.whatsapp.net"), 900)); // no message
    }
    // A snapshot of what must not change between schemas (ids, unread, times), plus the index
    // flag, which may.
    struct Seen {
        QStringList ids;
        QList<int> unread;
        QList<qint64> times;
        bool indexed = false;
    };
    auto readNow = [&] {
        Seen seen;
        const WhatsAppListRead read = WhatsAppListReader::loadWhatsApp(30);
        // EXPECT and not ASSERT, because this lambda returns a value and ASSERT can only be used
        // where the return type is void.
        EXPECT_EQ(read.status, WhatsAppCacheReadStatus::Complete);
        seen.ids = waIds(read);
        for (const WhatsAppThread &row : read.rows) {
            seen.unread.append(row.thread.unreadCount);
            seen.times.append(row.rawLastMessageTs);
        }
        SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
        // If the open fails, the test of db short-circuits and the flag stays false instead of
        // dereferencing an empty result.
        seen.indexed = db && WhatsAppListReader::messagesIndexedByThread(*db);
        return seen;
    };
    const Seen withIndexes = readNow();
    EXPECT_TRUE(withIndexes.indexed);
    // The seventh thread, newest at 900, has no message and must not show up whichever way the
    // messages are read.
    ASSERT_EQ(withIndexes.ids.size(), 6);
    EXPECT_EQ(withIndexes.ids.first(), QStringLiteral("whatsapp-") + kAnn);
    // Positions follow the stored times: Ann has 4, Ben, Cleo and Dan 0, the family group 1, the
    // nameless group 0.
    EXPECT_EQ(withIndexes.unread, QList<int>({ 4, 0, 0, 0, 1, 0 }));

    // The changes build on each other in the same file. After the first, the thread lookup is
    // still reported as indexed, so the check doesn't hang on the index named messages_thread_ts.
    // CREATE TABLE AS SELECT copies rows but no keys or indexes, so after the second the flag must
    // be false.
    const struct {
        QString change;
        bool indexed;
    } shapes[] = {
        { QStringLiteral("DROP INDEX messages_thread_ts; DROP INDEX threads_last_message_ts;"), true },
        { QStringLiteral("CREATE TABLE plain_messages AS SELECT * FROM messages; DROP TABLE messages;"
                         "ALTER TABLE plain_messages RENAME TO messages;"),
            false },
    };
    for (const auto &shape : shapes) {
        SqliteFixtureDb db(path);
        db.exec(shape.change);
        // Closed before readNow, so the reader opens the file with the change already in place.
        db.close();
        const Seen now = readNow();
        EXPECT_EQ(now.indexed, shape.indexed) << shape.change.toStdString();
        EXPECT_EQ(now.ids, withIndexes.ids) << shape.change.toStdString();
        EXPECT_EQ(now.unread, withIndexes.unread) << shape.change.toStdString();
        EXPECT_EQ(now.times, withIndexes.times) << shape.change.toStdString();
    }
}

// Loads one cache twice, before and after a contacts file is written, to pin which name wins and
// when the number is still shown as a subtitle.
TEST(WhatsAppListReader, TitlesComeFromThreadContactAndPushNamesThenContactsFile)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
    buildNamedCache(cache);

    // Listed in the order of buildNamedCache, as check compares by index. The subtitle holds the
    // formatted number while a person isn't in the contacts file and is empty once they are; an
    // unnamed group shows its raw id in both places.
    struct Case {
        QString jid;
        QString title;
        QString subtitle;
    };
    const QString annShown = QStringLiteral("+1 555-000-0001");
    const QString danShown = QStringLiteral("+1 555-000-0004");
    const Case withoutContacts[] = {
        { kAnn, QStringLiteral("Ann"), annShown },
        { kBen, QStringLiteral("Ben (work)"), QStringLiteral("+447700900123") },
        { kCleo, QStringLiteral("Cleo"), QStringLiteral("+1 555-000-0003") },
        { kDan, danShown, danShown },
        { kFamily, QStringLiteral("Family"), QString() },
        { kBareGroup, kBareGroup, kBareGroup },
    };
    // Once the numbers are in the contacts file, person threads count as named; a fuller
    // contact name replaces the push name, a group keeps its own name.
    const Case withContacts[] = {
        { kAnn, QStringLiteral("Ann Lee"), QString() },
        { kBen, QStringLiteral("Ben (work)"), QString() },
        // "Cleopatra" has no more name parts than "Cleo": the contact's own name stays.
        { kCleo, QStringLiteral("Cleo"), QString() },
        { kDan, QStringLiteral("Dan Ortiz"), QString() },
        { kFamily, QStringLiteral("Family"), QString() },
        { kBareGroup, QStringLiteral("Book club"), QString() },
    };

    // Loads afresh on each call, so the second call sees the contacts file written in between. The
    // size is asserted first because cases is indexed by row.
    auto check = [](const auto &cases, const char *label) {
        const WhatsAppListRead read = WhatsAppListReader::loadWhatsApp(30);
        ASSERT_EQ(read.rows.size(), qsizetype(std::size(cases))) << label;
        for (qsizetype i = 0; i < read.rows.size(); ++i) {
            const RecentComposeThread &t = read.rows[i].thread;
            EXPECT_EQ(t.handle, cases[i].jid) << label;
            EXPECT_EQ(t.title, cases[i].title) << label << " " << t.handle.toStdString();
            EXPECT_EQ(t.subtitle, cases[i].subtitle) << label << " " << t.handle.toStdString();
            // Holds for the @g.us threads too: the list doesn't flag them as groups.
            EXPECT_FALSE(t.isGroup);
        }
    };
    check(withoutContacts, "no contacts file");
    // Person keys are the last ten digits of the number: 447700900123 is found under 7700900123,
    // and 15550000001 under 5550000001. The group is keyed by its full id. Ben's entry doesn't
    // replace the name stored with his thread.
    writeWhatsAppContacts(home,
        R"({"handles": {"5550000001": "Ann Lee", "7700900123": "Ben Hart", "5550000004": "Dan Ortiz",
            "120363000000000002@g.us": "Book club", "5550000003": "Cleopatra"}})");
    check(withContacts, "contacts file");
}

// Four threads, two of them tied, with a page size of 2 that splits the tie, the case where a
// cursor on time alone matters.
TEST(WhatsAppListReader, PagesWithAnExclusiveCursorOnTheStoredTime)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
    const QString a = QStringLiteral("15550000001@s.whatsapp.net");
    const QString b = QStringLiteral("15550000002@s.whatsapp.net");
    const QString c = QStringLiteral("15550000003@s.whatsapp.net");
    const QString d = QStringLiteral("15550000004@s.whatsapp.net");
    // b and c share one instant; the stored value carries a millisecond the cursor must keep.
    Thread first = thread(a, 300);
    cache.addThread(first);
    Thread tieB = thread(b, 200);
    // Stored as 1'700'000'200'007 ms. A cursor cut to whole seconds would be 7 ms too early.
    tieB.lastMessageAt = waAt(200).addMSecs(7);
    // Copied from tieB after its time is set, so both threads hold exactly the same instant.
    Thread tieC = tieB;
    tieC.jid = c;
    cache.addThread(tieB);
    cache.addThread(tieC);
    cache.addThread(thread(d, 100));
    for (const QString &jid : { a, b, c, d })
        cache.addMessage(waMessage(jid, 1));

    const WhatsAppListRead page1 = WhatsAppListReader::loadWhatsApp(2);
    ASSERT_EQ(page1.rows.size(), 2);
    EXPECT_EQ(page1.rows[0].thread.handle, a);
    // The order within a tie isn't promised, so either thread may end the page.
    EXPECT_TRUE(QSet<QString>({ b, c }).contains(page1.rows[1].thread.handle));
    // Asserted because *page1.lastRawTs is dereferenced below, which needs a value.
    ASSERT_EQ(page1.lastRawTs, rawAt(200) + 7);

    // A cursor equal to a stored time leaves that time out: both tied threads drop.
    const WhatsAppListRead page2 = WhatsAppListReader::loadWhatsApp(2, page1.lastRawTs);
    EXPECT_EQ(waIds(page2), QStringList({ QStringLiteral("whatsapp-") + d }));
    // One millisecond later takes in both ties, in either order.
    const WhatsAppListRead ties = WhatsAppListReader::loadWhatsApp(10, *page1.lastRawTs + 1);
    // With a cursor ending in 008, both threads at 007 pass along with d. One of the tied pair was
    // already on page 1, so a caller paging this way must expect a repeat.
    EXPECT_EQ(ties.rows.size(), 3);
    EXPECT_EQ(ties.rows.last().thread.handle, d);

    EXPECT_EQ(WhatsAppListReader::cursorFor(waAt(200).addMSecs(7)), rawAt(200) + 7);
    // A date and its raw cursor have to select the same rows, so a caller can page from either.
    EXPECT_EQ(waIds(WhatsAppListReader::loadWhatsAppBefore(10, waAt(200).addMSecs(7))), waIds(page2));
    // Without a date there is no upper bound and all four threads come back; a limit of 0 gives
    // none.
    EXPECT_EQ(WhatsAppListReader::loadWhatsAppBefore(10, std::nullopt).rows.size(), 4);
    EXPECT_TRUE(WhatsAppListReader::loadWhatsApp(0).rows.isEmpty());
}

// Ids are trimmed and lower-cased before comparison, so the padded and the upper-case id name one
// thread. The newer row, at 300, wins and gives the title; the blank id is dropped.
TEST(WhatsAppListReader, IdsDifferingOnlyInCaseOrBlankIdsGiveNoExtraRecord)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
    const QString upper = QStringLiteral("15550000001@S.WHATSAPP.NET");
    const QString padded = QStringLiteral("  15550000001@s.whatsapp.net\n");
    const QString blank = QStringLiteral("   ");
    cache.addThread(thread(blank, 400));
    cache.addThread(thread(padded, 300, std::nullopt, QStringLiteral("Newest")));
    cache.addThread(thread(upper, 200, std::nullopt, QStringLiteral("Older")));
    for (const QString &jid : { blank, padded, upper })
        cache.addMessage(waMessage(jid, 1));

    const WhatsAppListRead read = WhatsAppListReader::loadWhatsApp(10);
    ASSERT_EQ(read.rows.size(), 1);
    EXPECT_EQ(read.rows[0].thread.id, QStringLiteral("whatsapp-15550000001@s.whatsapp.net"));
    EXPECT_EQ(read.rows[0].thread.handle, QStringLiteral("15550000001@s.whatsapp.net"));
    EXPECT_EQ(read.rows[0].thread.title, QStringLiteral("Newest"));
    // The raw count tells a full page of dropped rows from the end of the list.
    EXPECT_EQ(read.rawRowCount, 3);
    // The cursor comes from the last row read even though that row was dropped as a duplicate.
    // Were it 300, the next page would read the row at 200 again.
    EXPECT_EQ(read.lastRawTs, rawAt(200));
}

// Each case removes columns or a table from a full cache and expects the read to stay Complete,
// with the title falling back to the next source that is left.
TEST(WhatsAppListReader, ReadsCachesWithoutTheOptionalColumns)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    struct Case {
        const char *label;
        QStringList alterations;
        QString annTitle; // thread "Ann's phone", contact "Ann", push "annie"
        int unread;
    };
    // The cases about contact names also drop the thread's display_name, which would otherwise win
    // and hide the difference. With a seen time of 100 and messages at 50 and 300, unread is 1;
    // without the last_seen_at column it is 0.
    const Case cases[] = {
        { "current schema", {}, QStringLiteral("Ann's phone"), 1 },
        { "no thread names", { QStringLiteral("ALTER TABLE threads DROP COLUMN display_name") },
            QStringLiteral("Ann"), 1 },
        { "no seen times", { QStringLiteral("ALTER TABLE threads DROP COLUMN last_seen_at") },
            QStringLiteral("Ann's phone"), 0 },
        { "no contact names",
            { QStringLiteral("ALTER TABLE threads DROP COLUMN display_name"),
                QStringLiteral("ALTER TABLE contacts DROP COLUMN display_name") },
            QStringLiteral("annie"), 1 },
        { "no push names",
            { QStringLiteral("ALTER TABLE threads DROP COLUMN display_name"),
                QStringLiteral("ALTER TABLE contacts DROP COLUMN push_name") },
            QStringLiteral("Ann"), 1 },
        { "no contacts table",
            { QStringLiteral("ALTER TABLE threads DROP COLUMN display_name"),
                QStringLiteral("ALTER TABLE threads DROP COLUMN last_seen_at"),
                QStringLiteral("DROP TABLE contacts") },
            QStringLiteral("+1 555-000-0001"), 0 },
    };
    for (const Case &c : cases) {
        // A new home for each case, so the alterations of one don't carry over to the next.
        TempHome home;
        {
            WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath());
            cache.addThread(thread(kAnn, 300, 100, QStringLiteral("Ann's phone")));
            cache.addContact({ kAnn, QStringLiteral("Ann"), QStringLiteral("annie"), false });
            cache.addMessage(waMessage(kAnn, 50));
            cache.addMessage(waMessage(kAnn, 300));
            for (const QString &sql : c.alterations)
                cache.exec(sql);
            cache.close();
        }
        const WhatsAppListRead read = WhatsAppListReader::loadWhatsApp(10);
        EXPECT_EQ(read.status, WhatsAppCacheReadStatus::Complete) << c.label;
        ASSERT_EQ(read.rows.size(), 1) << c.label;
        EXPECT_EQ(read.rows[0].thread.title, c.annTitle) << c.label;
        EXPECT_EQ(read.rows[0].thread.unreadCount, c.unread) << c.label;
    }
}

// Tells two failures apart: no file at all is NoDatabase, while a file that can't be used as this
// cache is Unreadable. Both give no rows.
TEST(WhatsAppListReader, MissingOrForeignCacheGivesAnEmptyListAndCreatesNothing)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const WhatsAppListRead missing = WhatsAppListReader::loadWhatsApp(30);
    EXPECT_EQ(missing.status, WhatsAppCacheReadStatus::NoDatabase);
    EXPECT_TRUE(missing.rows.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(WhatsAppListReader::cachePath()));
    // A read must not leave so much as the data folder behind, which is why the test has to create
    // it itself before writing the junk file.
    EXPECT_FALSE(QFileInfo::exists(AppStoragePaths::peltaDataFolder()));

    QDir().mkpath(AppStoragePaths::peltaDataFolder());
    QFile junk(WhatsAppListReader::cachePath());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes lack the SQLite file header, so SQLite refuses to treat the file as a database.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    const WhatsAppListRead foreign = WhatsAppListReader::loadWhatsApp(30);
    EXPECT_EQ(foreign.status, WhatsAppCacheReadStatus::Unreadable);
    EXPECT_TRUE(foreign.rows.isEmpty());

    // A database of some other program: the tables the list needs are missing.
    QFile::remove(WhatsAppListReader::cachePath());
    {
        SqliteFixtureDb other(WhatsAppListReader::cachePath());
        other.exec(QStringLiteral("CREATE TABLE notes (body TEXT)"));
    }
    EXPECT_EQ(WhatsAppListReader::loadWhatsApp(30).status, WhatsAppCacheReadStatus::Unreadable);
}

// A locked cache must be distinguishable from an empty one, so that a caller doesn't take the
// missing rows for the end of the list.
TEST(WhatsAppListReader, BusyCacheIsMarkedPartialNotTruncatedSilently)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    {
        // WAL is off on purpose: in WAL mode readers carry on beside a writer, and the lock below
        // wouldn't block the load.
        WhatsAppCacheBuilder cache(WhatsAppListReader::cachePath(), /*walJournal=*/false);
        cache.addThread(thread(kAnn, 300));
        cache.addMessage(waMessage(kAnn, 1));
        cache.close();
    }
    SqliteFixtureDb writer(WhatsAppListReader::cachePath());
    // With a rollback journal, an exclusive transaction keeps other connections from reading until
    // it ends.
    writer.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    writer.exec(QStringLiteral("UPDATE threads SET last_seen_at = 0"));

    const WhatsAppListRead busy = WhatsAppListReader::loadWhatsApp(10);
    EXPECT_EQ(busy.status, WhatsAppCacheReadStatus::Partial);
    EXPECT_TRUE(busy.rows.isEmpty());

    // Committing releases the lock, and the same call then reads the whole list, so the earlier
    // result came from the lock and not from the data.
    writer.exec(QStringLiteral("COMMIT"));
    const WhatsAppListRead after = WhatsAppListReader::loadWhatsApp(10);
    EXPECT_EQ(after.status, WhatsAppCacheReadStatus::Complete);
    EXPECT_EQ(after.rows.size(), 1);
}

// Only eleven digits starting with 1 are grouped, as in +1 555-123-4567; other numbers get a plain
// plus, even ten digits. Punctuation is removed first. The group suffix is matched by case, so
// @g.us is left alone but @G.US is shown as a number. Text without an @ or without digits stays as
// it is, and non-Latin digits count as digits.
TEST(WhatsAppListReader, PrettyHandles)
{
    const struct {
        QString id;
        QString shown;
    } cases[] = {
        { QStringLiteral("15551234567@s.whatsapp.net"), QStringLiteral("+1 555-123-4567") },
        { QStringLiteral("25551234567@s.whatsapp.net"), QStringLiteral("+25551234567") },
        { QStringLiteral("5551234567@s.whatsapp.net"), QStringLiteral("+5551234567") },
        { QStringLiteral("445551234567@s.whatsapp.net"), QStringLiteral("+445551234567") },
        { QStringLiteral("1-555-123-4567@s.whatsapp.net"), QStringLiteral("+1 555-123-4567") },
        { QStringLiteral("120363000000000001@g.us"), QStringLiteral("120363000000000001@g.us") },
        { QStringLiteral("120363000000000001@G.US"), QStringLiteral("+120363000000000001") },
        { QStringLiteral("no-at-sign 123"), QStringLiteral("no-at-sign 123") },
        { QStringLiteral("someone@example.com"), QStringLiteral("someone@example.com") },
        { QString::fromUtf8("\u0661\u0662\u0663@s.whatsapp.net"), QString::fromUtf8("+\u0661\u0662\u0663") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(WhatsAppListReader::prettyWhatsAppHandle(c.id), c.shown) << c.id.toStdString();
}

// Compares byte for byte, so even a change of spacing fails. The text shows the rules tested
// above: a strict > leaves a message at the seen time as seen, and a strict < makes the cursor
// exclusive. The first two placeholders both stand for the cursor, where NULL lifts the bound, and
// the third is the page size. The LEFT JOIN keeps threads that have no contact.
TEST(WhatsAppListReader, CurrentSchemaStatementIsTheReferenceText)
{
    EXPECT_EQ(WhatsAppListReader::referenceStatement({}),
        QByteArray("SELECT threads.thread_jid,\n"
                   "       COALESCE(threads.display_name, contacts.display_name, contacts.push_name) AS "
                   "display_name,\n"
                   "       threads.last_message_ts,\n"
                   "       CASE WHEN threads.last_seen_at IS NULL THEN 0 ELSE (\n"
                   "         SELECT COUNT(*) FROM messages mm\n"
                   "         WHERE mm.thread_jid = threads.thread_jid\n"
                   "           AND mm.from_me = 0\n"
                   "           AND mm.ts > threads.last_seen_at\n"
                   "       ) END\n"
                   "FROM threads\n"
                   "LEFT JOIN contacts ON contacts.jid = threads.thread_jid\n"
                   "WHERE EXISTS (\n"
                   "  SELECT 1 FROM messages WHERE messages.thread_jid = threads.thread_jid\n"
                   ")\n"
                   "  AND (? IS NULL OR threads.last_message_ts < ?)\n"
                   "ORDER BY threads.last_message_ts DESC\n"
                   "LIMIT ?"));
}
