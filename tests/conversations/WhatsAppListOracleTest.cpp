// The WhatsApp list statement the reader runs against the plain statement it replaces, on random
// caches as the service writes them, with the statistics ANALYZE leaves, and without any index of
// the cache's own (the service's layout beyond its tables and columns is not ours to rely on).
#include "OracleRows.h"
#include "conversations/WhatsAppListKeeper.h"
#include "conversations/WhatsAppListReader.h"
#include "core/SqliteDatabase.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace zarvo;

namespace {

using Rows = zarvo::testing::OracleRows;

// Threads of both kinds, ids differing only in case, threads without messages, threads never
// seen, contacts with and without names; times from a narrow range so threads and messages
// share them.
QList<qint64> buildRandomCache(const QString &path, quint32 seed)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    QList<qint64> times;
    WhatsAppCacheBuilder cache(path);
    cache.begin();
    QStringList jids;
    for (int i = 0; i < pick(6, 30); ++i) {
        const bool group = pick(0, 4) == 0;
        QString jid
            = group ? QStringLiteral("1203%1@g.us").arg(i) : QStringLiteral("1555%1@s.whatsapp.net").arg(i);
        if (pick(0, 6) == 0)
            jid = jid.toUpper();
        WhatsAppCacheBuilder::ThreadSpec thread;
        thread.jid = jid;
        if (pick(0, 2) == 0)
            thread.displayName = pick(0, 3) == 0 ? QString() : QStringLiteral("Thread %1").arg(i);
        const QDateTime last = base.addMSecs(qint64(pick(0, 40)) * 1000);
        thread.lastMessageAt = last;
        times.append(last.toMSecsSinceEpoch());
        if (pick(0, 2) != 0)
            thread.lastSeenAt = base.addMSecs(qint64(pick(0, 40)) * 1000);
        cache.addThread(thread);
        if (pick(0, 1) == 0) {
            WhatsAppCacheBuilder::ContactSpec contact;
            contact.jid = jid;
            if (pick(0, 1) == 0)
                contact.displayName = QStringLiteral("Contact %1").arg(i);
            if (pick(0, 1) == 0)
                contact.pushName = QStringLiteral("Push %1").arg(i);
            cache.addContact(contact);
        }
        jids.append(jid);
    }
    for (const QString &jid : jids) {
        const int count = pick(0, 3) == 0 ? 0 : pick(1, 12);
        for (int m = 0; m < count; ++m) {
            WhatsAppCacheBuilder::MessageSpec message;
            message.threadJid = jid;
            message.fromMe = pick(0, 2) == 0;
            message.at = base.addMSecs(qint64(pick(0, 40)) * 1000);
            message.body = QStringLiteral("m");
            message.touchThread = false;
            cache.addMessage(message);
        }
    }
    cache.commit();
    cache.close();
    return times;
}

void dropIndexes(const QString &path)
{
    SqliteFixtureDb db(path);
    db.exec(QStringLiteral("DROP INDEX IF EXISTS messages_thread_ts;"
                           "DROP INDEX IF EXISTS threads_last_message_ts;"
                           "CREATE TABLE plain_messages AS SELECT * FROM messages;"
                           "DROP TABLE messages;"
                           "ALTER TABLE plain_messages RENAME TO messages;"
                           "CREATE TABLE plain_contacts AS SELECT * FROM contacts;"
                           "DROP TABLE contacts;"
                           "ALTER TABLE plain_contacts RENAME TO contacts;"));
    db.close();
}

// The shapes a cache is tried in: as the service writes it, with the statistics ANALYZE
// leaves, with its primary keys alone, and without any index.
enum class Variant { AsWritten, Analyzed, PrimaryKeysOnly, WithoutIndexes };

void reshape(const QString &path, Variant variant)
{
    SqliteFixtureDb db(path);
    if (variant == Variant::Analyzed)
        db.exec(QStringLiteral("ANALYZE"));
    else if (variant == Variant::PrimaryKeysOnly)
        db.exec(QStringLiteral("DROP INDEX IF EXISTS messages_thread_ts;"
                               "DROP INDEX IF EXISTS threads_last_message_ts;"));
    db.close();
    if (variant == Variant::WithoutIndexes)
        dropIndexes(path);
}

} // namespace

TEST(WhatsAppListOracle, OnePassStatementReturnsTheReferenceRows)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        for (const Variant variant : { Variant::AsWritten, Variant::Analyzed, Variant::WithoutIndexes }) {
            TempHome home;
            const QString path = WhatsAppListReader::cachePath();
            const QList<qint64> times = buildRandomCache(path, seed);
            reshape(path, variant);
            QList<zarvo::testing::OracleParam> cursors = { {} };
            for (qsizetype i = 0; i < times.size(); i += 3) {
                cursors.append(times[i]);
                cursors.append(times[i] + 1);
            }
            for (const zarvo::testing::OracleParam &cursor : cursors) {
                for (qint64 limit : { 0, 1, 3, 7, 1000 }) {
                    const QList<zarvo::testing::OracleParam> params = { cursor, cursor, limit };
                    const Rows fast
                        = zarvo::testing::runOracleStatement(WhatsAppListReader::statement({}), params, path);
                    const Rows reference = zarvo::testing::runOracleStatement(
                        WhatsAppListReader::referenceStatement({}), params, path);
                    ASSERT_EQ(zarvo::testing::tiesInOrder(fast, 2, limit),
                        zarvo::testing::tiesInOrder(reference, 2, limit))
                        << "seed " << seed << " variant " << int(variant) << " limit " << limit << "\n"
                        << zarvo::testing::describeOracleRows(fast, 160) << "--\n"
                        << zarvo::testing::describeOracleRows(reference, 160);
                }
            }
            // The cache written by an older service without seen times or contacts.
            WhatsAppListReader::Schema old;
            old.threadLastSeenAt = false;
            old.contactsTable = false;
            const QList<zarvo::testing::OracleParam> all = { {}, {}, qint64(1000) };
            ASSERT_EQ(
                zarvo::testing::tiesInOrder(
                    zarvo::testing::runOracleStatement(WhatsAppListReader::statement(old), all, path), 2, 0),
                zarvo::testing::tiesInOrder(zarvo::testing::runOracleStatement(
                                                WhatsAppListReader::referenceStatement(old), all, path),
                    2, 0))
                << "seed " << seed;
        }
    }
}

namespace {

bool hasThreadIndex(const QString &path)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(path);
    return db && WhatsAppListReader::messagesIndexedByThread(*db);
}

} // namespace

// The statement that reads only a page's messages returns the one-pass statement's rows in its
// order, ties included, on caches with every index, with the primary keys alone and with none.
TEST(WhatsAppListOracle, IndexedStatementReturnsTheOnePassRows)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    for (quint32 seed = 1; seed <= 8; ++seed) {
        for (const Variant variant :
            { Variant::AsWritten, Variant::Analyzed, Variant::PrimaryKeysOnly, Variant::WithoutIndexes }) {
            TempHome home;
            const QString path = WhatsAppListReader::cachePath();
            const QList<qint64> times = buildRandomCache(path, seed + 100);
            reshape(path, variant);
            ASSERT_EQ(hasThreadIndex(path), variant != Variant::WithoutIndexes) << "variant " << int(variant);
            QList<zarvo::testing::OracleParam> cursors = { {} };
            for (qsizetype i = 0; i < times.size(); i += 3) {
                cursors.append(times[i]);
                cursors.append(times[i] + 1);
            }
            WhatsAppListReader::Schema noSeenTimes;
            noSeenTimes.threadLastSeenAt = false;
            WhatsAppListReader::Schema noContacts;
            noContacts.contactsTable = false;
            for (const WhatsAppListReader::Schema &schema :
                { WhatsAppListReader::Schema {}, noSeenTimes, noContacts }) {
                for (const zarvo::testing::OracleParam &cursor : cursors) {
                    for (qint64 limit : { 0, 1, 2, 5, 1000 }) {
                        const QList<zarvo::testing::OracleParam> params = { cursor, cursor, limit };
                        const Rows indexed = zarvo::testing::runOracleStatement(
                            WhatsAppListReader::indexedStatement(schema), params, path);
                        const Rows onePass = zarvo::testing::runOracleStatement(
                            WhatsAppListReader::statement(schema), params, path);
                        ASSERT_EQ(indexed, onePass)
                            << "seed " << seed << " variant " << int(variant) << " limit " << limit << "\n"
                            << zarvo::testing::describeOracleRows(indexed, 160) << "--\n"
                            << zarvo::testing::describeOracleRows(onePass, 160);
                    }
                }
            }
        }
    }
}

namespace {

// A read as the list uses it, every field side by side.
QString describeRead(const WhatsAppListRead &read)
{
    QString out = QStringLiteral("status %1 raw %2 last %3\n")
                      .arg(toString(read.status))
                      .arg(read.rawRowCount)
                      .arg(read.lastRawTs ? QString::number(*read.lastRawTs) : QStringLiteral("none"));
    for (const WhatsAppThread &row : read.rows) {
        out += QStringLiteral("%1 | %2 | %3 | %4 | unread %5\n")
                   .arg(row.thread.id, row.thread.title, row.thread.subtitle)
                   .arg(row.rawLastMessageTs)
                   .arg(row.thread.unreadCount);
    }
    return out;
}

// One random change the service (or a stranger) could make: messages arriving (in known and new
// threads, some without a thread row), messages edited in the columns the list reads, messages
// and runs of messages deleted, threads seen, touched, added and removed, the log checkpointed
// and started over, or nothing at all.
void changeAtRandom(SqliteFixtureDb &db, std::mt19937 &rng, int &counter)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const qint64 base = 1'700'000'000'000;
    const qint64 messages = db.scalar(QStringLiteral("SELECT count(*) FROM messages")).toLongLong();
    auto someJid = [&]() -> QVariant {
        const QVariant jid
            = db.scalar(QStringLiteral("SELECT thread_jid FROM threads ORDER BY random() LIMIT 1"));
        return jid.isValid() ? jid : QVariant(QStringLiteral("15550@s.whatsapp.net"));
    };
    auto someRow
        = [&] { return db.scalar(QStringLiteral("SELECT rowid FROM messages ORDER BY random() LIMIT 1")); };
    switch (pick(0, 11)) {
    case 0:
    case 1:
    case 2: {
        db.begin();
        for (int i = pick(1, 40); i > 0; --i) {
            const QVariant jid = pick(0, 9) == 0
                ? QVariant(QStringLiteral("1666%1@s.whatsapp.net").arg(pick(0, 5)))
                : someJid();
            db.run(QStringLiteral("INSERT INTO messages (message_id, thread_jid, from_me, ts, body) "
                                  "VALUES (?, ?, ?, ?, 'new')"),
                { QStringLiteral("N%1").arg(++counter), jid, pick(0, 2) == 0 ? 1 : 0,
                    base + qint64(pick(0, 60)) * 1000 });
        }
        db.commit();
        break;
    }
    case 3:
        if (messages > 0)
            db.run(QStringLiteral("UPDATE messages SET ts = ? WHERE rowid = ?"),
                { base + qint64(pick(0, 60)) * 1000, someRow() });
        break;
    case 4:
        if (messages > 0)
            db.run(
                QStringLiteral("UPDATE messages SET from_me = 1 - from_me, thread_jid = ? WHERE rowid = ?"),
                { someJid(), someRow() });
        break;
    case 5:
        if (messages > 0)
            db.run(QStringLiteral("DELETE FROM messages WHERE rowid = ?"), { someRow() });
        break;
    case 6:
        if (messages > 0) {
            const qint64 from = someRow().toLongLong();
            db.run(QStringLiteral("DELETE FROM messages WHERE rowid >= ? AND rowid < ?"),
                { from, from + pick(1, 300) });
        }
        break;
    case 7:
        db.run(QStringLiteral("UPDATE threads SET last_seen_at = ? WHERE thread_jid = ?"),
            { pick(0, 3) == 0 ? QVariant() : QVariant(base + qint64(pick(0, 60)) * 1000), someJid() });
        break;
    case 8:
        db.run(QStringLiteral("UPDATE threads SET last_message_ts = ? WHERE thread_jid = ?"),
            { base + qint64(pick(0, 60)) * 1000, someJid() });
        break;
    case 9:
        if (pick(0, 1) == 0)
            db.run(QStringLiteral("INSERT OR IGNORE INTO threads (thread_jid, last_message_ts, last_seen_at) "
                                  "VALUES (?, ?, ?)"),
                { QStringLiteral("1666%1@s.whatsapp.net").arg(pick(0, 5)), base + qint64(pick(0, 60)) * 1000,
                    base });
        else
            db.run(QStringLiteral("DELETE FROM threads WHERE thread_jid = ?"), { someJid() });
        break;
    case 10:
        db.exec(pick(0, 1) == 0 ? QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")
                                : QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
        break;
    default:
        break;
    }
}

// A row the compact kept form cannot stand for, as a stranger could write one: a time in
// nanoseconds, a row id far past the others, or an existing row's time moved out of range.
void outsizedChange(SqliteFixtureDb &db, std::mt19937 &rng, int &counter)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const QVariant jid = db.scalar(QStringLiteral("SELECT thread_jid FROM threads ORDER BY random() LIMIT 1"));
    switch (pick(0, 2)) {
    case 0:
        db.run(QStringLiteral("INSERT INTO messages (message_id, thread_jid, from_me, ts, body) "
                              "VALUES (?, ?, 0, ?, 'nanoseconds')"),
            { QStringLiteral("O%1").arg(++counter), jid, qint64(1'700'000'020) * 1'000'000'000 });
        break;
    case 1:
        db.run(QStringLiteral("INSERT INTO messages (rowid, message_id, thread_jid, from_me, ts, body) "
                              "VALUES ((SELECT max(rowid) FROM messages) + 4294967296, ?, ?, 0, ?, 'far')"),
            { QStringLiteral("O%1").arg(++counter), jid, qint64(1'700'000'020'000) });
        break;
    default:
        db.run(QStringLiteral("UPDATE messages SET ts = ? WHERE rowid = "
                              "(SELECT rowid FROM messages ORDER BY random() LIMIT 1)"),
            { std::numeric_limits<qint64>::min() + pick(0, 1) });
        break;
    }
}

struct KeptReadCounts {
    int changes = 0;
    int unchanged = 0;
    bool plainForm = false;
};

// Enough rows that the messages table spans many pages: 3,000 spread over the first five threads,
// every `ownEvery`-th the user's own, their times over 50 seconds.
void addFiller(SqliteFixtureDb &writer, int &counter, int ownEvery = 3)
{
    writer.begin();
    for (int i = 0; i < 3000; ++i) {
        writer.run(QStringLiteral("INSERT INTO messages (message_id, thread_jid, from_me, ts, body) "
                                  "SELECT ?, thread_jid, ?, ?, 'filler' FROM threads "
                                  "ORDER BY rowid LIMIT 1 OFFSET ?"),
            { QStringLiteral("F%1").arg(++counter), i % ownEvery == 0 ? 1 : 0,
                1'700'000'000'000 + qint64(i % 50) * 1000, i % 5 });
    }
    writer.commit();
}

// A cache of `seed` shaped as `variant`, changed at random 29 times (with a row out of the
// compact form's range at some steps when `outsized`): after each change the kept list equals
// a whole read, for two cursors and two limits.
void checkKeptReadsAgainstWholeReads(quint32 seed, Variant variant, bool outsized, KeptReadCounts &counts)
{
    TempHome home;
    const QString path = WhatsAppListReader::cachePath();
    buildRandomCache(path, seed + 200);
    reshape(path, variant);
    // A writer that stays, as the service does, so the log is kept between commits.
    SqliteFixtureDb writer(path);
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    std::mt19937 rng(seed);
    int counter = 0;
    addFiller(writer, counter);

    WhatsAppListKeeper keeper;
    for (int step = 0; step < 30; ++step) {
        if (step > 0)
            changeAtRandom(writer, rng, counter);
        if (outsized && step % 10 == 5)
            outsizedChange(writer, rng, counter);
        for (const std::optional<qint64> cursor :
            { std::optional<qint64>(), std::optional<qint64>(1'700'000'030'000) }) {
            for (const int limit : { 3, 1000 }) {
                const WhatsAppListRead kept = keeper.load(limit, cursor);
                if (keeper.lastRead() == WhatsAppListKeeper::Read::Changes)
                    ++counts.changes;
                if (keeper.lastRead() == WhatsAppListKeeper::Read::Unchanged)
                    ++counts.unchanged;
                counts.plainForm = counts.plainForm || !keeper.footprint().compact;
                const WhatsAppListRead whole = WhatsAppListReader::loadWhatsApp(limit, cursor);
                ASSERT_EQ(describeRead(kept), describeRead(whole))
                    << "seed " << seed << " variant " << int(variant) << " step " << step;
                ASSERT_EQ(kept.threads(), whole.threads());
            }
        }
    }
}

} // namespace

// The kept list, brought up to date after every random change, gives what a whole read of the
// cache gives, on caches with every index, with the primary keys alone and with none; most of
// those reads take only the rows written since.
TEST(WhatsAppListOracle, KeptListEqualsAWholeReadAfterRandomChanges)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    KeptReadCounts counts;
    for (quint32 seed = 1; seed <= 4; ++seed) {
        for (const Variant variant :
            { Variant::AsWritten, Variant::PrimaryKeysOnly, Variant::WithoutIndexes }) {
            checkKeptReadsAgainstWholeReads(seed, variant, false, counts);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(counts.changes, 60) << "the changes were read on their own";
    EXPECT_GT(counts.unchanged, 150) << "an unchanged cache was not read";
    EXPECT_FALSE(counts.plainForm) << "the caches' rows fit the compact form";
}

// The same with rows the compact form cannot stand for among the changes: the kept rows turn to
// the plain form and the list stays equal to a whole read.
TEST(WhatsAppListOracle, KeptListEqualsAWholeReadWithRowsOutOfTheCompactRange)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    KeptReadCounts counts;
    for (quint32 seed = 11; seed <= 12; ++seed) {
        for (const Variant variant : { Variant::AsWritten, Variant::WithoutIndexes }) {
            checkKeptReadsAgainstWholeReads(seed, variant, true, counts);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    EXPECT_TRUE(counts.plainForm);
    EXPECT_GT(counts.changes, 20) << "the changes were read on their own";
}

// A cache replaced by another file, or cut shorter, is read whole again.
TEST(WhatsAppListOracle, KeptListFollowsAReplacedCache)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = WhatsAppListReader::cachePath();
    buildRandomCache(path, 7);
    WhatsAppListKeeper keeper;
    const WhatsAppListRead first = keeper.load(1000);
    EXPECT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Whole);
    (void)keeper.load(1000);
    EXPECT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Unchanged);

    const QString other = path + QStringLiteral(".next");
    buildRandomCache(other, 8);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    const WhatsAppListRead replaced = keeper.load(1000);
    EXPECT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Whole);
    EXPECT_EQ(describeRead(replaced), describeRead(WhatsAppListReader::loadWhatsApp(1000)));

    ASSERT_TRUE(QFile::remove(path));
    const WhatsAppListRead gone = keeper.load(1000);
    EXPECT_EQ(gone.status, WhatsAppCacheReadStatus::NoDatabase);
    EXPECT_TRUE(gone.rows.isEmpty());
    (void)first;
}

// A cache read while it had no log (the service had closed it): the changes written after are all
// in the log that comes, and are read from it, until a checkpoint moves them into the file.
TEST(WhatsAppListOracle, KeptListFollowsALogThatCameAfterTheRead)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = WhatsAppListReader::cachePath();
    buildRandomCache(path, 9);
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    WhatsAppListKeeper keeper;
    (void)keeper.load(1000);
    EXPECT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Whole);

    SqliteFixtureDb writer(path);
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    std::mt19937 rng(9);
    int counter = 0;
    for (int step = 0; step < 6; ++step) {
        changeAtRandom(writer, rng, counter);
        writer.run(QStringLiteral("INSERT INTO messages (message_id, thread_jid, from_me, ts, body) "
                                  "SELECT ?, thread_jid, 0, 1700000050000, 'late' FROM threads LIMIT 1"),
            { QStringLiteral("L%1").arg(step) });
        const WhatsAppListRead kept = keeper.load(1000);
        EXPECT_EQ(describeRead(kept), describeRead(WhatsAppListReader::loadWhatsApp(1000)))
            << "step " << step;
    }
    EXPECT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Changes);
}

// A commit that lands after the log was read and before the snapshot was taken: the snapshot
// holds it, but only the pages the log named were read again. The next read takes it from the
// log instead of taking the cache for unchanged.
TEST(WhatsAppListOracle, ACommitBetweenTheLogAndTheSnapshotIsReadNextTime)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    TempHome home;
    const QString path = WhatsAppListReader::cachePath();
    buildRandomCache(path, 21);
    SqliteFixtureDb writer(path);
    writer.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    // Every filler row the user's own, so that one turned into a message from someone else shows.
    int counter = 0;
    addFiller(writer, counter, 1);

    WhatsAppListKeeper keeper;
    (void)keeper.load(1000);
    ASSERT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Whole);

    // A change the log names (the newest row edited), then, between the log and the snapshot, a
    // message of the user's own in the middle of the table made one from someone else, the newest
    // of all: its page is not among those the log named when it was read.
    writer.exec(QStringLiteral("UPDATE messages SET body = 'edited' WHERE rowid = (SELECT max(rowid) FROM messages)"));
    const QString before = describeRead(WhatsAppListReader::loadWhatsApp(1000));
    bool committed = false;
    keeper.setBetweenLogAndSnapshotForTest([&] {
        if (committed)
            return;
        committed = true;
        writer.exec(QStringLiteral("UPDATE messages SET from_me = 0, ts = 1700000090000 WHERE rowid = 1500"));
    });
    (void)keeper.load(1000);
    ASSERT_TRUE(committed);
    EXPECT_EQ(keeper.lastRead(), WhatsAppListKeeper::Read::Changes);
    const QString after = describeRead(WhatsAppListReader::loadWhatsApp(1000));
    ASSERT_NE(before, after) << "the commit in between changes what the list shows";

    const WhatsAppListRead next = keeper.load(1000);
    EXPECT_NE(keeper.lastRead(), WhatsAppListKeeper::Read::Unchanged);
    EXPECT_EQ(describeRead(next), after);
}
