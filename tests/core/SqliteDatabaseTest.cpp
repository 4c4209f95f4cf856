/*
 * Checks a read-only SQLite wrapper against real database files. A separate raw connection builds
 * each file, then the wrapper opens it, prepares statements, binds values, steps and reads
 * columns; opening and preparing return a result to be tested with ok() before use, while a
 * statement keeps its last error itself. Opening on the GUI thread is refused while a process-wide
 * handler is set, so nearly every test holds an allowance for its whole scope. The last tests
 * cover locking, single values and read snapshots.
 */
#include "core/SqliteDatabase.h"
#include "core/SqliteReadTransaction.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zarvo;
using Step = SqliteStatement::StepResult;

namespace {

// A writable connection used to build fixtures; closed when released.
class Writer {
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor
    // doesn't allow. Used as a temporary, as in Writer(path()).exec(...), the connection closes at
    // the end of that statement.
    explicit Writer(const QString &path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
    }
    ~Writer() { sqlite3_close(m_db); }
    void exec(const char *sql)
    {
        char *err = nullptr;
        // sqlite3_exec runs all the statements in the string in order and stops at the first that
        // fails, so one call can build a whole schema.
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << sql;
    }

private:
    sqlite3 *m_db = nullptr;
};

// GoogleTest makes a new fixture for each test, so each has its own folder. path() only names the
// database; the file exists once a Writer has created it.
class SqliteDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("chat.db"); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SqliteDatabaseTest, MissingFileIsAnOpenErrorAndIsNotCreated)
{
    // Lets this thread open databases until the end of the scope. Without it the open would be
    // refused by the thread check, and the missing file would never be what is tested.
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(db.error().operation, SqliteError::Operation::Open);
    EXPECT_EQ(db.error().primaryCode(), SQLITE_CANTOPEN);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SqliteDatabaseTest, TheGuiThreadCheckFailsOpensThereOnly)
{
    Writer(path()).exec("CREATE TABLE t(x)");
    ASSERT_TRUE(SqliteDatabase::isGuiThreadOpenCheckOn()); // the test main switched it on
    QStringList caught;
    // The handler belongs to the class, not to one database, so it outlives this test. This one is
    // installed at the end, so that a stray open on the GUI thread in a later test is reported as
    // a failure.
    const SqliteDatabase::GuiThreadOpenHandler failing = [](const QString &opened) {
        ADD_FAILURE() << "database opened on the GUI thread: " << opened.toStdString();
    };
    // Holds a reference to the local list, so it must be replaced before the test returns.
    SqliteDatabase::setGuiThreadOpenHandler([&](const QString &opened) { caught.append(opened); });

    auto onGui = SqliteDatabase::openReadOnly(path());
    EXPECT_FALSE(onGui.ok());
    if (!onGui.ok()) {
        EXPECT_EQ(onGui.error().operation, SqliteError::Operation::Open);
    }
    EXPECT_EQ(caught, QStringList { path() });

    // A worker thread opens as before.
    const bool onWorker
        = std::async(std::launch::async, [&] { return SqliteDatabase::openReadOnly(path()).ok(); }).get();
    EXPECT_TRUE(onWorker);
    {
        // The allowance ends with this block, so the same open is refused again right after it.
        const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
        EXPECT_TRUE(SqliteDatabase::openReadOnly(path()).ok());
    }
    EXPECT_FALSE(SqliteDatabase::openReadOnly(path()).ok());
    // One report from the first refused open and one from the last. The worker's open and the
    // allowed one were not reported.
    EXPECT_EQ(caught.size(), 2);

    // Off, the GUI thread opens too.
    SqliteDatabase::setGuiThreadOpenHandler({});
    // An empty handler turns the check off altogether, rather than refusing without a report.
    EXPECT_FALSE(SqliteDatabase::isGuiThreadOpenCheckOn());
    EXPECT_TRUE(SqliteDatabase::openReadOnly(path()).ok());
    SqliteDatabase::setGuiThreadOpenHandler(failing);
}

TEST_F(SqliteDatabaseTest, ReadOnlyConnectionRefusesWrites)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE t(x)");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    auto stmt = db->prepare("INSERT INTO t VALUES (1)");
    // Preparing a write works on a read-only connection; SQLite refuses it only when it is
    // stepped. Code that looks for the refusal must check the step as well.
    ASSERT_TRUE(stmt.ok());
    EXPECT_EQ(stmt->step(), Step::Error);
    EXPECT_EQ(stmt->lastError().primaryCode(), SQLITE_READONLY);
    EXPECT_EQ(stmt->lastError().operation, SqliteError::Operation::Step);
    EXPECT_FALSE(stmt->lastError().message.isEmpty());
}

// Either way of opening (with SQLite's own lock around every call, or without it for a connection
// used on one thread at a time) reads the same.
TEST_F(SqliteDatabaseTest, WalDataNotYetCheckpointedIsRead)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    // A named object, not a temporary: when the last connection closes, SQLite normally moves the
    // WAL into the main file and deletes it, and there would be nothing left to test.
    Writer writer(path());
    writer.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                "CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT);"
                "INSERT INTO message(text) VALUES ('first'), ('second');");
    // The writer stays open: the rows live only in the -wal file.
    ASSERT_TRUE(QFile::exists(path() + "-wal"));
    ASSERT_GT(QFile(path() + "-wal").size(), 0);

    // Runs on across both rounds, since each adds a row: 3 after the first and 4 after the second.
    // The LIMIT 2 below keeps the added rows out of the text comparison.
    qint64 expected = 2;
    for (const bool serialized : { true, false }) {
        SqliteDatabase::OpenOptions options;
        options.serialized = serialized;
        auto db = SqliteDatabase::openReadOnly(path(), options);
        ASSERT_TRUE(db.ok()) << db.error().message.toStdString();
        auto stmt = db->prepare("SELECT text FROM message ORDER BY ROWID LIMIT 2");
        ASSERT_TRUE(stmt.ok()) << stmt.error().message.toStdString();
        QStringList texts;
        while (stmt->step() == Step::Row)
            texts << stmt->columnText(0).value_or("<null>");
        EXPECT_EQ(texts, (QStringList { "first", "second" })) << "serialized " << serialized;

        // A later commit by the writer is seen by a new statement.
        writer.exec("INSERT INTO message(text) VALUES ('later')");
        ++expected;
        auto count = db->prepare("SELECT COUNT(*) FROM message");
        ASSERT_TRUE(count.ok());
        ASSERT_EQ(count->step(), Step::Row);
        EXPECT_EQ(count->columnInt64(0), expected) << "serialized " << serialized;
    }
}

TEST_F(SqliteDatabaseTest, BindingsByIndexAndNameRoundTripEveryType)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE t(x)");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    // A named parameter takes the next free number, so :text, :blob, :null and :empty are 3 to 6
    // and ?7 follows on. That makes 8 the first index out of range. Parameters count from 1,
    // result columns from 0.
    auto stmt = db->prepare("SELECT ?1, ?2, :text, :blob, :null, :empty, ?7");
    ASSERT_TRUE(stmt.ok());
    // Holds a non-ASCII letter, a quote and a whole SQL command, to show that bound text is never
    // parsed as SQL.
    const QString text = QString::fromUtf8("caf\xC3\xA9 '; DROP TABLE t; --");
    ASSERT_TRUE(stmt->bindInt64(1, std::numeric_limits<qint64>::min()));
    ASSERT_TRUE(stmt->bindDouble(2, 2.5));
    ASSERT_TRUE(stmt->bindText(":text", text));
    // The length is given because the bytes include a NUL, where a plain C string would end.
    ASSERT_TRUE(stmt->bindBlob(":blob", QByteArray("a\0b", 3)));
    ASSERT_TRUE(stmt->bindNull(":null"));
    ASSERT_TRUE(stmt->bindBlob(":empty", QByteArray()));
    ASSERT_TRUE(stmt->bindInt(7, 42));
    EXPECT_FALSE(stmt->bindInt64(8, 1));
    EXPECT_EQ(stmt->lastError().primaryCode(), SQLITE_RANGE);
    // An unknown name fails as a bind error, and neither failed bind stops the statement from
    // being stepped below.
    EXPECT_FALSE(stmt->bindText(":missing", "x"));
    EXPECT_EQ(stmt->lastError().operation, SqliteError::Operation::Bind);

    ASSERT_EQ(stmt->step(), Step::Row);
    EXPECT_EQ(stmt->columnInt64(0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(stmt->columnType(1), SqliteStatement::ColumnType::Float);
    EXPECT_DOUBLE_EQ(stmt->columnDouble(1), 2.5);
    EXPECT_EQ(stmt->columnText(2), text);
    EXPECT_EQ(stmt->columnBlob(3), QByteArray("a\0b", 3));
    EXPECT_TRUE(stmt->isNull(4));
    EXPECT_EQ(stmt->columnText(4), std::nullopt);
    // NULL reads as 0 through the integer getter, so only isNull() or the column type tells it
    // from a stored 0.
    EXPECT_EQ(stmt->columnInt64(4), 0);
    EXPECT_EQ(stmt->columnType(5), SqliteStatement::ColumnType::Blob); // empty blob is not NULL
    EXPECT_EQ(stmt->columnBlob(5), std::nullopt); // but reads as absent
    EXPECT_EQ(stmt->columnInt(6), 42);
    EXPECT_EQ(stmt->step(), Step::Done);

    // The bound text stayed a value: the table is still there.
    EXPECT_TRUE(db->tableExists("t"));
}

TEST_F(SqliteDatabaseTest, TextColumnsStopAtNulAndReplaceIllFormedBytes)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE t(x)");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    // The casts put bytes into text columns that ordinary text wouldn't hold: a, NUL, b, c in the
    // first, and a, FF, b in the second, where FF is never valid in UTF-8.
    auto stmt = db->prepare("SELECT CAST(X'61006263' AS TEXT), CAST(X'61FF62' AS TEXT)");
    ASSERT_TRUE(stmt.ok());
    ASSERT_EQ(stmt->step(), Step::Row);
    EXPECT_EQ(stmt->columnText(0), QString("a"));
    // EF BF BD is the replacement character U+FFFD in UTF-8. The literal is split because b is a
    // hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(stmt->columnText(1),
        QString::fromUtf8("a\xEF\xBF\xBD"
                          "b"));
    // The same bytes undecoded, and a blob's bytes where SQLite holds them.
    EXPECT_EQ(stmt->columnTextBytes(0), std::optional<QByteArrayView>("a"));
    EXPECT_EQ(stmt->columnTextBytes(1),
        std::optional<QByteArrayView>("a\xFF"
                                      "b"));
    auto blobs = db->prepare("SELECT X'610062', X'', NULL, ''");
    ASSERT_TRUE(blobs.ok());
    ASSERT_EQ(blobs->step(), Step::Row);
    // The views point at memory that SQLite keeps for the current row, so they must be read before
    // the statement is stepped, reset or destroyed. Unlike text, a blob keeps the bytes after a
    // NUL.
    EXPECT_EQ(blobs->columnBlobBytes(0), std::optional<QByteArrayView>(QByteArrayView("a\0b", 3)));
    // An empty blob and NULL both read as absent here; columnType() is what tells them apart.
    EXPECT_EQ(blobs->columnBlobBytes(1), std::nullopt);
    EXPECT_EQ(blobs->columnBlobBytes(2), std::nullopt);
    EXPECT_EQ(blobs->columnTextBytes(2), std::nullopt);
    // Empty text is there, unlike NULL.
    ASSERT_TRUE(blobs->columnTextBytes(3).has_value());
    EXPECT_TRUE(blobs->columnTextBytes(3)->isEmpty());
    EXPECT_EQ(blobs->columnText(3), QString(""));
}

TEST_F(SqliteDatabaseTest, ColumnOrdinalsResolveByName)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT, date INTEGER);"
                        "INSERT INTO message VALUES (7, 'hi', 100);");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    auto stmt = db->prepare("SELECT m.date AS date, m.text, m.ROWID FROM message m");
    ASSERT_TRUE(stmt.ok());
    // Column names and their count are known once the statement is prepared, before any step, so
    // ordinals can be looked up once ahead of a row loop.
    EXPECT_EQ(stmt->columnCount(), 3);
    EXPECT_EQ(stmt->columnIndex("date"), 0);
    // Names match without regard to case, and m.text goes by its bare column name without the
    // table alias.
    EXPECT_EQ(stmt->columnIndex("TEXT"), 1);
    EXPECT_EQ(stmt->columnIndex("rowid"), 2);
    EXPECT_EQ(stmt->columnIndex("attributedBody"), std::nullopt);
    ASSERT_EQ(stmt->step(), Step::Row);
    EXPECT_EQ(stmt->columnInt64(*stmt->columnIndex("ROWID")), 7);
}

TEST_F(SqliteDatabaseTest, PreparationFailuresAreTyped)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE t(x)");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    struct Case {
        const char *sql;
        int code;
    };
    // SQLite itself would accept the last two: it prepares nothing for empty text, and only the
    // first of two statements. The wrapper reports both as misuse, so no part of the SQL is
    // dropped unnoticed.
    const Case cases[] = {
        { "SELECT nothing FROM nowhere", SQLITE_ERROR },
        { "SELEKT 1", SQLITE_ERROR },
        { "", SQLITE_MISUSE },
        { "SELECT 1; SELECT 2", SQLITE_MISUSE },
    };
    for (const Case &c : cases) {
        auto stmt = db->prepare(c.sql);
        ASSERT_FALSE(stmt.ok()) << c.sql;
        EXPECT_EQ(stmt.error().operation, SqliteError::Operation::Prepare) << c.sql;
        EXPECT_EQ(stmt.error().primaryCode(), c.code) << c.sql;
        EXPECT_FALSE(stmt.error().userMessage().isEmpty());
    }
    // Blank space after the semicolon doesn't count as a second statement.
    EXPECT_TRUE(db->prepare("SELECT 1;  \n").ok());
}

TEST_F(SqliteDatabaseTest, SchemaQuestionsTolerateOlderSchemasAndOddNames)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT);"
                        "CREATE VIEW v AS SELECT 1 AS one;");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db->tableColumns("message"), (QStringList { "ROWID", "text" }));
    struct Case {
        const char *table;
        const char *column;
        bool has;
    };
    // A missing table, a missing column and a name that isn't an identifier all answer false
    // instead of raising an error, so callers can ask about any schema. Table and column names
    // match in any case.
    const Case cases[] = {
        { "message", "text", true },
        { "MESSAGE", "Text", true },
        { "message", "attributedBody", false },
        { "handle", "id", false },
        { "message; DROP TABLE message", "text", false },
        { "message", "text OR 1=1", false },
        { "", "text", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(db->tableHasColumn(c.table, c.column), c.has) << c.table << "." << c.column;
    // Also shows that the name with DROP TABLE in it was not run as SQL.
    EXPECT_TRUE(db->tableExists("message"));
    EXPECT_FALSE(db->tableExists("handle"));
    EXPECT_FALSE(db->tableExists("v")); // a view is not a table
    EXPECT_FALSE(db->tableExists("message'--"));

    for (const char *name : { "message", "_x1", "chat_handle_join" })
        EXPECT_TRUE(SqliteDatabase::isPlainIdentifier(name)) << name;
    // Refused are the empty name, a leading digit, spaces, punctuation, quotes and a letter
    // outside ASCII.
    for (const char *name : { "", "1abc", "a b", "a-b", "a\"b", "a;b", "\xC3\xA9" })
        EXPECT_FALSE(SqliteDatabase::isPlainIdentifier(QString::fromUtf8(name))) << name;
}

TEST_F(SqliteDatabaseTest, StatementMayOutliveTheDatabaseObject)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer(path()).exec("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);");
    // Declared outside the block so that it lives on after the database object, which is destroyed
    // at the closing brace. Moving the statement out must keep the connection beneath it open.
    std::optional<SqliteStatement> stmt;
    {
        auto db = SqliteDatabase::openReadOnly(path());
        ASSERT_TRUE(db.ok());
        auto prepared = db->prepare("SELECT x FROM t ORDER BY x");
        ASSERT_TRUE(prepared.ok());
        stmt.emplace(std::move(*prepared));
    }
    ASSERT_EQ(stmt->step(), Step::Row);
    EXPECT_EQ(stmt->columnInt(0), 1);
    ASSERT_EQ(stmt->step(), Step::Row);
    EXPECT_EQ(stmt->step(), Step::Done);
    // After Done, reset() takes the statement back to before its first row, so the next step gives
    // a row again.
    EXPECT_TRUE(stmt->reset());
    EXPECT_EQ(stmt->step(), Step::Row);
}

TEST_F(SqliteDatabaseTest, BusyDatabaseEndsTheReadAtOnceWithATypedError)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer writer(path());
    writer.exec("CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    // Without WAL, an exclusive transaction keeps other connections from reading until it ends.
    writer.exec("BEGIN EXCLUSIVE; INSERT INTO t VALUES (2);");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    auto stmt = db->prepare("SELECT x FROM t");
    // The open has succeeded despite the lock, which shows only when the file is read. That may be
    // while preparing, which needs the schema, or at the first step; either is accepted as long as
    // the code is SQLITE_BUSY.
    if (!stmt.ok()) {
        EXPECT_EQ(stmt.error().primaryCode(), SQLITE_BUSY);
        return;
    }
    EXPECT_EQ(stmt->step(), Step::Error);
    EXPECT_EQ(stmt->lastError().primaryCode(), SQLITE_BUSY);
    writer.exec("COMMIT");
}

TEST_F(SqliteDatabaseTest, SingleValuesAndStatementsWithoutRows)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer writer(path());
    writer.exec("CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT);"
                "INSERT INTO message(ROWID, text) VALUES (7, 'seven')");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());

    // A row holding NULL gives 0, but no row at all gives nullopt, and so does SQL that can't be
    // prepared. MAX over an empty table returns one NULL row, so it reads as 0, not as absent.
    const struct {
        const char *sql;
        std::optional<qint64> expected;
    } cases[] = {
        { "SELECT MAX(ROWID) FROM message", 7 },
        { "SELECT NULL", 0 },
        { "SELECT 1 FROM message WHERE ROWID = 8", std::nullopt },
        { "SELECT nothing FROM nowhere", std::nullopt },
        { "SELECT 1; SELECT 2", std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(db->singleInt64(c.sql), c.expected) << c.sql;

    EXPECT_TRUE(db->execute("BEGIN"));
    EXPECT_FALSE(db->execute("BEGIN")) << "no transaction inside another";
    // The refused second BEGIN leaves the first transaction open, so there is still one to commit.
    EXPECT_TRUE(db->execute("COMMIT"));
    EXPECT_FALSE(db->execute("DELETE FROM message")) << "the connection only reads";
}

TEST_F(SqliteDatabaseTest, AReadTransactionHoldsOneSnapshotUntilItEnds)
{
    const SqliteDatabase::GuiThreadOpenAllowance readerUnderTest;
    Writer writer(path());
    // WAL lets the writer commit while a reader is in the middle of a transaction, which this test
    // depends on.
    writer.exec("PRAGMA journal_mode=WAL;"
                "CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT);"
                "INSERT INTO message(text) VALUES ('first')");
    auto db = SqliteDatabase::openReadOnly(path());
    ASSERT_TRUE(db.ok());
    {
        SqliteReadTransaction transaction(*db);
        ASSERT_TRUE(transaction.isOpen());
        // Read before the writer's insert, so the snapshot is in place by then and must go on
        // showing 1 row.
        EXPECT_EQ(db->singleInt64("SELECT count(*) FROM message"), 1);
        writer.exec("INSERT INTO message(text) VALUES ('second')");
        EXPECT_EQ(db->singleInt64("SELECT count(*) FROM message"), 1) << "the snapshot it began with";

        // SQLite transactions don't nest, so the inner object opens nothing. Callers must check
        // isOpen() before relying on a snapshot of their own.
        SqliteReadTransaction inner(*db);
        EXPECT_FALSE(inner.isOpen()) << "one already open";
    }
    // Outside the block the same connection sees both rows, so the destructor has ended the
    // transaction.
    EXPECT_EQ(db->singleInt64("SELECT count(*) FROM message"), 2) << "ended with its scope";
}
