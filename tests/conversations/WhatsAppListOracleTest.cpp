// The WhatsApp list statement the reader runs against the plain statement it replaces, on random
// caches as the service writes them, with the statistics ANALYZE leaves, and without any index of
// the cache's own (the service's layout beyond its tables and columns is not ours to rely on).
#include "OracleRows.h"
#include "conversations/WhatsAppListReader.h"
#include "core/SqliteDatabase.h"
#include "support/SqliteFixtureDb.h"
#include "support/TempHome.h"
#include "support/WhatsAppCacheBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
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
            for (const WhatsAppListReader::Schema &schema : { WhatsAppListReader::Schema {}, noSeenTimes, noContacts }) {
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
