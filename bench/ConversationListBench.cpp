// The conversation list page over a large Messages database, beside the bare reference
// statements on the same file.
//
// Size: ZARVO_BENCH_MESSAGES (default 1000000), ZARVO_BENCH_DIRECT (4000 one-to-one chats),
// ZARVO_BENCH_GROUPS (1000 group chats). The database is generated once per size under /tmp
// and reused.
#include "conversations/ConversationPageLoader.h"
#include "conversations/IMessageListReader.h"
#include "conversations/IMessageListStatements.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "support/AttributedBodyWriter.h"
#include "support/ChatDbBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

using namespace zarvo;

namespace {

struct Size {
    qint64 messages = 1000000;
    int direct = 4000;
    int groups = 1000;
};

qint64 envNumber(const char *name, qint64 fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok && number > 0 ? number : fallback;
}

Size sizeFromEnvironment()
{
    Size size;
    size.messages = envNumber("ZARVO_BENCH_MESSAGES", size.messages);
    size.direct = int(envNumber("ZARVO_BENCH_DIRECT", size.direct));
    size.groups = int(envNumber("ZARVO_BENCH_GROUPS", size.groups));
    return size;
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

class Insert {
public:
    Insert(sqlite3 *db, const char *sql)
        : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert &i64(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Insert &text(int index, const QByteArray &value)
    {
        sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &blob(int index, const QByteArray &value)
    {
        sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &null(int index)
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    qint64 run()
    {
        check(sqlite3_step(m_stmt), m_db, "insert");
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        return sqlite3_last_insert_rowid(m_db);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Chats of skewed sizes (a few very long ones, many short), dates rising over five years in
// nanoseconds since 2001, 40% of messages from the user, a few unread, every message with text
// and an archived body, some attachments and tapbacks. One transaction, prepared inserts, the
// indexes built after the rows.
void generate(const QString &path, const Size &size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db,
        "pragma");
    QStringList indexes;
    for (const QString &statement : ChatDbBuilder::schemaStatements()) {
        if (statement.startsWith(QLatin1String("CREATE INDEX")))
            indexes.append(statement);
        else
            check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db, "schema");
    }
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    {
        std::mt19937_64 rng(20260101);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        Insert handle(db, "INSERT INTO handle (id, country, service) VALUES (?, 'us', ?)");
        Insert chat(db,
            "INSERT INTO chat (guid, style, chat_identifier, service_name, display_name, account_login) "
            "VALUES (?, ?, ?, ?, ?, 'E:me@example.com')");
        Insert member(db, "INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)");
        Insert message(db,
            "INSERT INTO message (guid, text, handle_id, attributedBody, service, date, is_read, "
            "is_from_me, is_sent, is_delivered, is_finished, associated_message_type, "
            "cache_has_attachments) VALUES (?, ?, ?, ?, 'iMessage', ?, ?, ?, ?, ?, 1, ?, ?)");
        Insert join(db, "INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)");

        struct Chat {
            qint64 row;
            QList<qint64> handles;
        };
        QList<Chat> chats;
        QList<qint64> people;
        for (int i = 0; i < size.direct; ++i) {
            const QByteArray id = "+1555" + QByteArray::number(1000000 + i);
            const bool sms = i % 10 == 0;
            const QByteArray service = sms ? "SMS" : "iMessage";
            const qint64 h = handle.text(1, id).text(2, service).run();
            people.append(h);
            const qint64 c
                = chat.text(1, service + ";-;" + id).i64(2, 45).text(3, id).text(4, service).null(5).run();
            member.i64(1, c).i64(2, h).run();
            chats.append(Chat { c, QList<qint64> { h } });
        }
        for (int i = 0; i < size.groups; ++i) {
            const QByteArray identifier = "chat" + QByteArray::number(100000 + i);
            const qint64 c
                = chat.text(1, "iMessage;+;" + identifier)
                      .i64(2, 43)
                      .text(3, identifier)
                      .text(4, "iMessage")
                      .text(5, i % 3 == 0 ? QByteArray("Group ") + QByteArray::number(i) : QByteArray())
                      .run();
            Chat entry { c, {} };
            const int count = 2 + int(rng() % 6);
            for (int m = 0; m < count && !people.isEmpty(); ++m) {
                const qint64 h = people[qsizetype(rng() % quint64(people.size()))];
                if (!entry.handles.contains(h)) {
                    member.i64(1, c).i64(2, h).run();
                    entry.handles.append(h);
                }
            }
            chats.append(entry);
        }

        const qint64 start = 599616000LL * 1000000000LL; // 2020-01-01 in nanoseconds since 2001
        const qint64 span = 5LL * 365 * 86400 * 1000000000LL;
        const qint64 step = span / std::max<qint64>(size.messages, 1);
        for (qint64 k = 0; k < size.messages; ++k) {
            // Skewed: u^3 puts most messages in the first chats.
            const double u = unit(rng);
            const Chat &target = chats[qsizetype(double(chats.size()) * u * u * u) % chats.size()];
            const bool fromMe = unit(rng) < 0.4;
            const bool unread = !fromMe && unit(rng) < 0.003;
            const double kind = unit(rng);
            const qint64 date = start + k * step + qint64(rng() % quint64(std::max<qint64>(step, 1)));
            const QByteArray text = "message " + QByteArray::number(k) + " about the plan for later";
            const qint64 tapback = kind < 0.03 ? 2000 + qint64(rng() % 6) : 0;
            const bool attachment = kind > 0.97;
            message.text(1, "BENCH-" + QByteArray::number(k));
            if (tapback || attachment)
                message.null(2).null(4);
            else
                message.text(2, text).blob(4, AttributedBodyWriter::encodeUtf8(text));
            const qint64 sender = fromMe
                ? 0
                : target.handles.value(qsizetype(k % std::max<qsizetype>(target.handles.size(), 1)), 0);
            const qint64 row = message.i64(3, sender)
                                   .i64(5, date)
                                   .i64(6, unread ? 0 : 1)
                                   .i64(7, fromMe ? 1 : 0)
                                   .i64(8, fromMe ? 1 : 0)
                                   .i64(9, fromMe ? 1 : 0)
                                   .i64(10, tapback)
                                   .i64(11, attachment ? 1 : 0)
                                   .run();
            join.i64(1, target.row).i64(2, row).i64(3, date).run();
        }
    }
    for (const QString &statement : indexes)
        check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db, "index");
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Sets the storage home to a cached database of the requested size, generating it once.
void prepareDatabase()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    const Size size = sizeFromEnvironment();
    const QString home = QStringLiteral("/tmp/zarvo-bench-chatdb-m%1-d%2-g%3-v1")
                             .arg(size.messages)
                             .arg(size.direct)
                             .arg(size.groups);
    qputenv(AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(home));
    const QString path = AppStoragePaths::messagesDatabasePath();
    const QString marker = home + QStringLiteral("/complete");
    if (!QFile::exists(marker)) {
        QElapsedTimer timer;
        timer.start();
        generate(path, size);
        QFile(marker).open(QIODevice::WriteOnly);
        std::fprintf(stderr, "generated %s in %.1f s\n", qPrintable(path), double(timer.elapsed()) / 1000.0);
    }
}

// Steps every row of one statement; the rows as text, for the equality check.
QStringList runStatement(const QByteArray &sql, const QList<std::optional<qint64>> &params)
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(AppStoragePaths::messagesDatabasePath());
    if (!db)
        throw std::runtime_error("open failed");
    SqliteResult<SqliteStatement> statement
        = db->prepare(std::string_view(sql.constData(), std::size_t(sql.size())));
    if (!statement)
        throw std::runtime_error(statement.error().message.toStdString());
    for (qsizetype i = 0; i < params.size(); ++i) {
        const bool bound
            = params[i] ? statement->bindInt64(int(i + 1), *params[i]) : statement->bindNull(int(i + 1));
        if (!bound)
            throw std::runtime_error("bind failed");
    }
    QStringList rows;
    while (statement->step() == SqliteStatement::StepResult::Row) {
        QStringList cells;
        for (int c = 0; c < statement->columnCount(); ++c) {
            if (statement->columnType(c) == SqliteStatement::ColumnType::Blob)
                cells.append(QString::fromLatin1(statement->columnBlob(c).value_or(QByteArray()).toHex()));
            else
                cells.append(statement->isNull(c) ? QStringLiteral("<null>")
                                                  : statement->columnText(c).value_or(QString()));
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

const QList<std::optional<qint64>> kFirstPage = { std::nullopt, std::nullopt, 120 };

void ConversationPageFirst(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state) {
        ConversationPageRead page = ConversationPageLoader::loadPage(std::nullopt, 120);
        benchmark::DoNotOptimize(page);
    }
}

void ConversationPageSecond(benchmark::State &state)
{
    prepareDatabase();
    const std::optional<qint64> cursor = ConversationPageLoader::loadPage(std::nullopt, 120).nextCursorRaw;
    for (auto _ : state) {
        ConversationPageRead page = ConversationPageLoader::loadPage(cursor, 120);
        benchmark::DoNotOptimize(page);
    }
}

void OneToOneReader(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessage(121));
}

void GroupReader(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessageGroups(121));
}

void PreviewReader(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::loadIMessagePreviews());
}

void Fingerprint(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(IMessageListReader::imessageFingerprint());
}

// The reference statements, bare: prepare, bind and step every row, nothing else.
void ReferenceOneToOneSql(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(runStatement(IMessageListStatements::oneToOneReference(), kFirstPage));
}

void ReferenceGroupSql(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(runStatement(IMessageListStatements::groupsReference(), kFirstPage));
}

void ReferencePreviewSql(benchmark::State &state)
{
    prepareDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(runStatement(IMessageListStatements::previewsReference(), {}));
}

// The statements the readers run give the reference rows on this database too.
void SameRowsAsReference(benchmark::State &state)
{
    prepareDatabase();
    const std::optional<qint64> cursor = ConversationPageLoader::loadPage(std::nullopt, 120).nextCursorRaw;
    bool same = true;
    for (auto _ : state) {
        for (const std::optional<qint64> &before : { std::optional<qint64>(), cursor }) {
            const QList<std::optional<qint64>> params = { before, before, 120 };
            same = same
                && runStatement(IMessageListStatements::oneToOne(), params)
                    == runStatement(IMessageListStatements::oneToOneReference(), params)
                && runStatement(IMessageListStatements::groups(), params)
                    == runStatement(IMessageListStatements::groupsReference(), params);
        }
        same = same
            && runStatement(IMessageListStatements::previews(), {})
                == runStatement(IMessageListStatements::previewsReference(), {});
    }
    state.counters["identical"] = same ? 1 : 0;
    if (!same)
        state.SkipWithError("the fast statements differ from the reference statements");
}

} // namespace

BENCHMARK(ConversationPageFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(ConversationPageSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(OneToOneReader)->Unit(benchmark::kMillisecond);
BENCHMARK(GroupReader)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewReader)->Unit(benchmark::kMillisecond);
BENCHMARK(Fingerprint)->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceOneToOneSql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferenceGroupSql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReferencePreviewSql)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SameRowsAsReference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
