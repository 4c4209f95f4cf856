#include "core/SqliteWalScan.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zarvo;

namespace {

// A writer that keeps the database open (so its log is neither checkpointed nor removed
// behind the test's back) with automatic checkpoints off.
class WalWriter {
public:
    explicit WalWriter(const QString &path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA wal_autocheckpoint=0");
    }
    ~WalWriter() { sqlite3_close(m_db); }
    void exec(const char *sql)
    {
        char *err = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << sql;
    }

private:
    sqlite3 *m_db = nullptr;
};

class SqliteWalScanTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("cache.db"); }
    QString wal() const { return path() + QStringLiteral("-wal"); }
    QTemporaryDir dir;
};

bool covers(const SqliteWalScan::Result &result, qint64 rowid)
{
    return std::any_of(result.leafRowidRanges.begin(), result.leafRowidRanges.end(),
        [&](const auto &range) { return range.first <= rowid && rowid <= range.second; });
}

} // namespace

TEST_F(SqliteWalScanTest, GoesOnFromItsPlaceAndNamesTheRowsOfEveryLeafWrittenSince)
{
    WalWriter writer(path());
    writer.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT)");
    writer.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO t SELECT i, printf('%0100d', i) FROM n");
    const SqliteWalScan::Result first = SqliteWalScan::scan(wal(), std::nullopt);
    ASSERT_FALSE(first.noLog);
    EXPECT_EQ(first.continuity, SqliteWalScan::Continuity::Unknown);
    EXPECT_EQ(first.position.offset, QFileInfo(wal()).size());

    // Nothing written: the same place, nothing named.
    const SqliteWalScan::Result idle = SqliteWalScan::scan(wal(), first.position);
    EXPECT_EQ(idle.continuity, SqliteWalScan::Continuity::Continued);
    EXPECT_EQ(idle.position, first.position);
    EXPECT_TRUE(idle.leafRowidRanges.isEmpty());

    writer.exec("INSERT INTO t VALUES (2001, 'new')");
    writer.exec("UPDATE t SET body = 'edited' WHERE id = 700");
    const SqliteWalScan::Result next = SqliteWalScan::scan(wal(), first.position);
    EXPECT_EQ(next.continuity, SqliteWalScan::Continuity::Continued);
    EXPECT_TRUE(covers(next, 2001));
    EXPECT_TRUE(covers(next, 700));
    EXPECT_FALSE(covers(next, 300)) << "an untouched leaf is not named";
    EXPECT_FALSE(next.emptyLeaf);
    EXPECT_FALSE(next.tableInteriorWritten) << "no leaf split or went";

    // Rows of whole leaves deleted: their leaves are freed, their parent is written.
    writer.exec("DELETE FROM t WHERE id BETWEEN 100 AND 400");
    const SqliteWalScan::Result deleted = SqliteWalScan::scan(wal(), next.position);
    EXPECT_TRUE(deleted.tableInteriorWritten);

    // A commit still being written (a frame torn off, then garbage) is left for later.
    const qint64 end = QFileInfo(wal()).size();
    {
        QFile log(wal());
        ASSERT_TRUE(log.open(QIODevice::Append));
        log.write(QByteArray(24 + 4096 / 2, '\x5a'));
    }
    const SqliteWalScan::Result torn = SqliteWalScan::scan(wal(), deleted.position);
    EXPECT_EQ(torn.continuity, SqliteWalScan::Continuity::Continued);
    EXPECT_EQ(torn.position.offset, end);
    EXPECT_TRUE(torn.leafRowidRanges.isEmpty());
}

TEST_F(SqliteWalScanTest, TheSchemaPageWrittenAsTheFileGrowsNamesNothing)
{
    WalWriter writer(path());
    // A schema larger than a page: page 1 becomes an interior page of the schema's table.
    for (int i = 0; i < 40; ++i) {
        QByteArray sql = "CREATE TABLE t" + QByteArray::number(i) + "(id INTEGER PRIMARY KEY, ";
        for (int column = 0; column < 4; ++column)
            sql += "a_column_with_a_long_name_to_fill_the_schema_" + QByteArray::number(column) + " TEXT, ";
        sql += "body TEXT)";
        writer.exec(sql.constData());
    }
    writer.exec("INSERT INTO t0 (id, body) VALUES (1, 'first')");
    // The type of the last copy of page 1 in the log after `from`, or -1 where none is.
    auto pageOneAfter = [&](qint64 from) {
        QFile log(wal());
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray bytes = log.readAll();
        int kind = -1;
        for (qsizetype at = from; at + 24 + 4096 <= bytes.size(); at += 24 + 4096) {
            const auto *frame = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
            if (((frame[0] << 24) | (frame[1] << 16) | (frame[2] << 8) | frame[3]) == 1)
                kind = frame[24 + 100];
        }
        return kind;
    };
    const SqliteWalScan::Result first = SqliteWalScan::scan(wal(), std::nullopt);
    ASSERT_EQ(pageOneAfter(32), 0x05) << "the fixture's schema spans more than its first page";

    // A row appended whose body takes pages of its own (no leaf splits): the file grows, and
    // page 1 is written with its new size.
    writer.exec("INSERT INTO t0 (id, body) VALUES (2, zeroblob(20000))");
    ASSERT_EQ(pageOneAfter(first.position.offset), 0x05);
    const SqliteWalScan::Result grown = SqliteWalScan::scan(wal(), first.position);
    EXPECT_EQ(grown.continuity, SqliteWalScan::Continuity::Continued);
    EXPECT_TRUE(covers(grown, 2));
    EXPECT_FALSE(grown.tableInteriorWritten) << "the schema's page is no table's parent";
    EXPECT_FALSE(grown.emptyLeaf);
}

TEST_F(SqliteWalScanTest, ALogThatStartedOverOrWentAwayCannotBeFollowed)
{
    WalWriter writer(path());
    writer.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, body TEXT)");
    writer.exec("INSERT INTO t VALUES (1, 'a')");
    const SqliteWalScan::Result before = SqliteWalScan::scan(wal(), std::nullopt);
    writer.exec("PRAGMA wal_checkpoint(RESTART)");
    writer.exec("INSERT INTO t VALUES (2, 'b')");
    const SqliteWalScan::Result restarted = SqliteWalScan::scan(wal(), before.position);
    EXPECT_EQ(restarted.continuity, SqliteWalScan::Continuity::Unknown);
    EXPECT_NE(restarted.position.salt1, before.position.salt1);

    writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const SqliteWalScan::Result truncated = SqliteWalScan::scan(wal(), restarted.position);
    EXPECT_EQ(truncated.continuity, SqliteWalScan::Continuity::Unknown);
    EXPECT_TRUE(truncated.noLog);

    const SqliteWalScan::Result missing = SqliteWalScan::scan(dir.filePath("none-wal"), before.position);
    EXPECT_TRUE(missing.noLog);
    EXPECT_EQ(missing.continuity, SqliteWalScan::Continuity::Unknown);
}

TEST(SqliteWalScanPages, ReadsTheRowIdsOfTableLeavesOnly)
{
    // A leaf (0x0d) with cells at 100 and 110: rowids 5 and 300 (two-byte varint 0x82 0x2c).
    QByteArray leaf(512, '\0');
    leaf[0] = '\x0d';
    leaf[3] = 0;
    leaf[4] = 2;
    leaf[8] = 0;
    leaf[9] = 100;
    leaf[10] = 0;
    leaf[11] = 110;
    leaf[100] = 1; // payload size
    leaf[101] = 5;
    leaf[110] = 1;
    leaf[111] = '\x82';
    leaf[112] = '\x2c';
    const SqliteWalScan::LeafRows rows = SqliteWalScan::tableLeafRows(leaf, 7);
    EXPECT_EQ(rows.kind, SqliteWalScan::PageKind::TableLeaf);
    EXPECT_EQ(rows.cells, 2);
    EXPECT_EQ(rows.minRowid, 5);
    EXPECT_EQ(rows.maxRowid, 300);

    QByteArray index = leaf;
    index[0] = '\x0a';
    EXPECT_EQ(SqliteWalScan::tableLeafRows(index, 7).kind, SqliteWalScan::PageKind::Other);
    QByteArray interior = leaf;
    interior[0] = '\x05';
    EXPECT_EQ(SqliteWalScan::tableLeafRows(interior, 7).kind, SqliteWalScan::PageKind::TableInterior);

    QByteArray broken = leaf;
    broken[11] = '\xff'; // a cell pointer past the page
    broken[10] = '\x7f';
    EXPECT_EQ(SqliteWalScan::tableLeafRows(broken, 7).kind, SqliteWalScan::PageKind::Malformed);
    // Page 1 keeps the database header before its own.
    EXPECT_EQ(SqliteWalScan::tableLeafRows(leaf, 1).kind, SqliteWalScan::PageKind::Other);
}
