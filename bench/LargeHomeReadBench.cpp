// The conversation list's reads on a history the size of a real one (the home that
// ../shared/realistic-data/make-home.sh makes: 1,000,000 messages in 5,300 chats, a WhatsApp cache
// of 200,000 messages in 400 threads without a secondary index), first and after a message
// arrives, each beside the bare statements of the same work on the same files in the same run.
//
// The home is copied once into a folder of the benchmarks' own (BenchLargeHome: messages are
// appended to the copy through the write-ahead log, as Messages and the WhatsApp service write
// theirs, and a copy appended to by an earlier run is read as it was left); the original is only
// read.
#include "BenchLargeHome.h"
#include "BenchMessagesDatabase.h"
#include "conversationdata/ConversationListLoader.h"
#include "conversationdata/MessagesPageCache.h"
#include "conversations/IMessageListReader.h"
#include "conversations/MessagesListKeeper.h"
#include "conversations/IMessageListStatements.h"
#include "conversations/WhatsAppListKeeper.h"
#include "conversations/WhatsAppListReader.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <future>
#include <sqlite3.h>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

constexpr int kListPage = 120;

QString chatDb()
{
    return AppStoragePaths::messagesDatabasePath();
}

QString waCache()
{
    return WhatsAppListReader::cachePath();
}

// A writer of one of the copy's databases, open for the whole run as the other program keeps
// its own, appending through the write-ahead log.
class Writer {
public:
    explicit Writer(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            std::fprintf(stderr, "cannot open %s for writing\n", qPrintable(path));
        exec("PRAGMA journal_mode=WAL");
    }
    ~Writer() { sqlite3_close(m_db); }
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, error ? error : "");
            sqlite3_free(error);
        }
    }

private:
    sqlite3 *m_db = nullptr;
};

Writer &whatsappWriter()
{
    static Writer writer(waCache());
    return writer;
}

Writer &messagesWriter()
{
    static Writer writer(chatDb());
    return writer;
}

// A message from someone else in a thread picked at random, newer than every other.
void appendWhatsAppMessage()
{
    whatsappWriter().exec("BEGIN;"
                          "CREATE TEMP TABLE IF NOT EXISTS pick(jid TEXT);"
                          "DELETE FROM pick;"
                          "INSERT INTO pick SELECT thread_jid FROM threads ORDER BY random() LIMIT 1;"
                          "INSERT INTO messages (message_id, thread_jid, from_me, ts, body) "
                          "  SELECT 'BENCH' || hex(randomblob(8)), jid, 0, (SELECT max(ts) FROM messages) + "
                          "1000, 'Hello' FROM pick;"
                          "UPDATE threads SET last_message_ts = (SELECT max(ts) FROM messages) WHERE "
                          "thread_jid = (SELECT jid FROM pick);"
                          "COMMIT;");
}

// An unread iMessage in a one-to-one chat picked at random, as Messages stores one.
void appendIMessage()
{
    messagesWriter().exec(
        "BEGIN;"
        "CREATE TEMP TABLE IF NOT EXISTS pick(chat INTEGER, handle INTEGER);"
        "DELETE FROM pick;"
        "INSERT INTO pick SELECT chat_id, handle_id FROM chat_handle_join ORDER BY random() LIMIT 1;"
        "INSERT INTO message (guid, text, handle_id, service, date, is_from_me, is_read, is_finished) "
        "  SELECT 'bench-' || hex(randomblob(8)), 'Hello', handle, 'iMessage', "
        "         (SELECT max(date) FROM message) + 1000000000, 0, 0, 1 FROM pick;"
        "INSERT INTO chat_message_join (chat_id, message_id, message_date) "
        "  SELECT chat, last_insert_rowid(), (SELECT date FROM message WHERE ROWID = last_insert_rowid()) "
        "FROM pick;"
        "COMMIT;");
}

QList<BareParam> pageParams(int limit)
{
    return { BareParam::null(), BareParam::null(), BareParam::of(limit) };
}

// The chats whose previews the first page reads: found once through the readers, outside the
// timed work (nothing changes chat.db between the bare runs).
const QList<BareParam> &previewChats()
{
    static const QList<BareParam> ids = listedChatIds(kListPage + 1);
    return ids;
}

// The bare Messages share of a first page: the one-to-one and group statements side by side,
// then the previews of the chats they listed.
void bareMessagesShare(BareLocking locking = BareLocking::Serialized)
{
    const QList<BareParam> &ids = previewChats();
    auto oneToOne = std::async(std::launch::async, [locking] {
        return runBare(chatDb(), IMessageListStatements::oneToOne(), pageParams(kListPage + 1), locking);
    });
    auto groups = std::async(std::launch::async, [locking] {
        return runBare(chatDb(), IMessageListStatements::groups(), pageParams(kListPage + 1), locking);
    });
    benchmark::DoNotOptimize(oneToOne.get() + groups.get());
    benchmark::DoNotOptimize(
        runBare(chatDb(), IMessageListStatements::previewsOf(int(ids.size())), ids, locking));
}

void ListPage(ConversationListLoader::CursorMemo &memo, WhatsAppListKeeper &keeper, MessagesPageCache &pages)
{
    benchmark::DoNotOptimize(
        ConversationListLoader::loadPage(std::nullopt, kListPage, true, &memo, &keeper, &pages));
}

// The first page of a fresh run: nothing kept yet.
void LargeListPageFirst(benchmark::State &state)
{
    for (auto _ : state) {
        ConversationListLoader::CursorMemo memo;
        WhatsAppListKeeper keeper;
        MessagesPageCache pages;
        ListPage(memo, keeper, pages);
    }
}

// Its bare statements: the Messages share beside the WhatsApp one-pass statement.
void BareLargeListPageFirst(benchmark::State &state)
{
    (void)previewChats();
    for (auto _ : state) {
        auto whatsapp = std::async(std::launch::async,
            [] { return runBare(waCache(), WhatsAppListReader::statement({}), pageParams(kListPage + 1)); });
        bareMessagesShare();
        benchmark::DoNotOptimize(whatsapp.get());
    }
}

// The Messages share of the first page alone, as the list reads it (kept anew): what the page
// waits for beside the WhatsApp read.
void LargeListPageFirstMessagesShare(benchmark::State &state)
{
    for (auto _ : state) {
        MessagesPageCache pages;
        benchmark::DoNotOptimize(pages.load(std::nullopt, kListPage));
    }
}

// The floor of the page as it is read: the Messages share's bare statements beside the bare pass
// over the WhatsApp messages' four columns and the threads (on a connection without SQLite's own
// lock, as the keeper's).
void BareLargeListPageFirstAsKept(benchmark::State &state)
{
    (void)previewChats();
    for (auto _ : state) {
        auto whatsapp = std::async(std::launch::async, [] {
            return runBare(waCache(), "SELECT rowid, thread_jid, from_me, ts FROM messages", {},
                       BareLocking::Unlocked)
                + runBare(waCache(), WhatsAppListReader::threadsStatement({}), {}, BareLocking::Unlocked);
        });
        bareMessagesShare();
        benchmark::DoNotOptimize(whatsapp.get());
    }
}

// The floor of a whole WhatsApp read that keeps what it read: one pass over the messages'
// thread, sender and time, and the threads.
void BareWhatsAppRowsPass(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            runBare(waCache(), "SELECT rowid, thread_jid, from_me, ts FROM messages", {}));
        benchmark::DoNotOptimize(runBare(waCache(), WhatsAppListReader::threadsStatement({}), {}));
    }
}

// The same on connections without SQLite's own lock around every call, as the keeper opens its.
void BareWhatsAppRowsPassUnlocked(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(runBare(waCache(), "SELECT rowid, thread_jid, from_me, ts FROM messages", {},
            BareLocking::Unlocked));
        benchmark::DoNotOptimize(
            runBare(waCache(), WhatsAppListReader::threadsStatement({}), {}, BareLocking::Unlocked));
    }
}

void WhatsAppWhole(benchmark::State &state)
{
    WhatsAppListKeeper::Footprint kept;
    for (auto _ : state) {
        WhatsAppListKeeper keeper;
        benchmark::DoNotOptimize(keeper.load(kListPage + 1));
        kept = keeper.footprint();
    }
    // What the read keeps for the run, and in what form.
    state.counters["keptMessages"] = double(kept.messages);
    state.counters["keptIncomingTimes"] = double(kept.incomingTimes);
    state.counters["keptBytes"] = double(kept.bytes);
    state.counters["compact"] = kept.compact ? 1 : 0;
}

void BareWhatsAppOnePass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(waCache(), WhatsAppListReader::statement({}), pageParams(kListPage + 1)));
}

// Later pages of a run whose databases did not change.
void LargeListPageUnchanged(benchmark::State &state)
{
    ConversationListLoader::CursorMemo memo;
    WhatsAppListKeeper keeper;
    MessagesPageCache pages;
    ListPage(memo, keeper, pages);
    for (auto _ : state)
        ListPage(memo, keeper, pages);
    state.counters["keptMessagesPage"] = pages.lastWasKept() ? 1 : 0;
    state.counters["keptWhatsApp"] = keeper.lastRead() == WhatsAppListKeeper::Read::Unchanged ? 1 : 0;
}

// The first page read again after a message arrived, with what the run kept.
void after(benchmark::State &state, void (*append)())
{
    ConversationListLoader::CursorMemo memo;
    WhatsAppListKeeper keeper;
    MessagesPageCache pages;
    ListPage(memo, keeper, pages);
    int whole = 0;
    int wholeMessages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        append();
        state.ResumeTiming();
        ListPage(memo, keeper, pages);
        whole += keeper.lastRead() == WhatsAppListKeeper::Read::Whole ? 1 : 0;
        wholeMessages += pages.lastRead() == MessagesListKeeper::Read::Changes ? 0 : 1;
    }
    state.counters["wholeWhatsAppReads"] = whole;
    state.counters["wholeMessagesReads"] = wholeMessages;
}

void LargeListPageAfterWhatsAppMessage(benchmark::State &state)
{
    after(state, &appendWhatsAppMessage);
}

void LargeListPageAfterIMessage(benchmark::State &state)
{
    after(state, &appendIMessage);
}

// The WhatsApp share alone after a WhatsApp message, beside the one-pass statement above.
void WhatsAppAfterMessage(benchmark::State &state)
{
    WhatsAppListKeeper keeper;
    (void)keeper.load(kListPage + 1);
    for (auto _ : state) {
        state.PauseTiming();
        appendWhatsAppMessage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(keeper.load(kListPage + 1));
    }
}

// The Messages share alone: read whole by a fresh keeper, and after an iMessage.
void MessagesWhole(benchmark::State &state)
{
    for (auto _ : state) {
        MessagesListKeeper keeper;
        benchmark::DoNotOptimize(keeper.loadPage(std::nullopt, kListPage));
    }
}

void MessagesAfterIMessage(benchmark::State &state)
{
    MessagesListKeeper keeper;
    (void)keeper.loadPage(std::nullopt, kListPage);
    int whole = 0;
    for (auto _ : state) {
        state.PauseTiming();
        appendIMessage();
        state.ResumeTiming();
        benchmark::DoNotOptimize(keeper.loadPage(std::nullopt, kListPage));
        whole += keeper.lastRead() == MessagesListKeeper::Read::Changes ? 0 : 1;
    }
    state.counters["wholeMessagesReads"] = whole;
}

void BareMessagesShare(benchmark::State &state)
{
    (void)previewChats();
    for (auto _ : state)
        bareMessagesShare();
}

// What the Messages share's bare statements take on connections without SQLite's own lock.
void BareMessagesShareUnlocked(benchmark::State &state)
{
    (void)previewChats();
    for (auto _ : state)
        bareMessagesShare(BareLocking::Unlocked);
}

} // namespace

BENCHMARK(LargeListPageFirst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareLargeListPageFirst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(LargeListPageFirstMessagesShare)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareLargeListPageFirstAsKept)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareMessagesShare)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareMessagesShareUnlocked)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(WhatsAppWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareWhatsAppRowsPass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareWhatsAppRowsPassUnlocked)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BareWhatsAppOnePass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(LargeListPageUnchanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(WhatsAppAfterMessage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(LargeListPageAfterWhatsAppMessage)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(LargeListPageAfterIMessage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(MessagesWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(MessagesAfterIMessage)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!BenchLargeHome::prepare(BenchLargeHome::Copy::AsLeft))
        return 1;
    qputenv("LUMARO_HOME", QFile::encodeName(BenchLargeHome::work()));
    // The writers open the copies first and stay, as the other programs do: their logs are
    // recovered once and never removed behind the readers.
    (void)messagesWriter();
    (void)whatsappWriter();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
