// The iMessage candidate load of Don't Ghost over the large generated Messages database
// (BenchMessagesDatabase.h), and each statement it runs beside the same statement bare through
// the sqlite3 C API on the same file; the quoted reference statements the load used to run are
// measured bare too, for the gain.
//
//   ZARVO_BENCH_EXPLAIN=1   print EXPLAIN QUERY PLAN of every statement before the runs
#include "BenchMessagesDatabase.h"
#include "core/AppStoragePaths.h"
#include "core/SqliteDatabase.h"
#include "labs/dontghost/DontGhostContactResolver.h"
#include "labs/dontghost/DontGhostScanner.h"
#include "labs/dontghost/DontGhostStatements.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

// Asks for the path on every call and does not cache it, so it follows the storage home once
// facts() has set it.
QString chatDb()
{
    return AppStoragePaths::messagesDatabasePath();
}

// The first call generates or reuses the database and sets the storage home; later calls only
// return the stored facts.
const MessagesDatabaseFacts &facts()
{
    static const MessagesDatabaseFacts made = prepareMessagesDatabase();
    return made;
}

// Hands ownership of the connection to the caller, which closes it when its variable goes out of
// scope. A failed open throws, so no benchmark goes on without a connection.
SqliteDatabase open()
{
    SqliteResult<SqliteDatabase> db = SqliteDatabase::openReadOnly(chatDb());
    if (!db)
        throw std::runtime_error("cannot open chat.db");
    return std::move(*db);
}

void CandidateLoad(benchmark::State &state)
{
    DontGhostScanner::Environment env { DontGhostPaths { facts().home }, {}, QDateTime::currentDateTimeUtc() };
    qint64 found = 0;
    for (auto _ : state) {
        const auto result = DontGhostScanner::loadIMessageCandidates(env, true);
        if (!result)
            state.SkipWithError("the load failed");
        found = result ? result.value->size() : 0;
    }
    // Shows how many candidates the last pass found, so that a fast time from an empty load can be
    // told apart from a real one.
    state.counters["candidates"] = double(found);
}

// The load's statements bare: the activity and the chat list once, then one transcript per
// listed chat.
void BareCandidateLoad(benchmark::State &state)
{
    facts();
    QList<qint64> chats;
    {
        // Collects the chat ids before timing starts. The inner scope closes this connection
        // first, so the bare runs do not share the file with it.
        SqliteDatabase db = open();
        const auto rows = DontGhostScanner::recentOneToOneChats(db, DontGhostContactResolver());
        for (const auto &row : *rows.value)
            chats.append(row.id);
    }
    for (auto _ : state) {
        // With 50 listed chats a pass makes 52 bare runs: one for the activity, one for the chat
        // list and 50 transcripts. Each opens and closes its own connection, so that cost is
        // counted 52 times.
        qint64 cells = runBare(chatDb(), DontGhostStatements::latestActivity(), {});
        cells += runBare(chatDb(), DontGhostStatements::recentChats(), { BareParam::of(DontGhostScanner::kChatLimit) });
        for (qint64 chat : chats)
            cells += runBare(chatDb(), DontGhostStatements::transcript(),
                { BareParam::of(chat), BareParam::of(DontGhostScanner::kTranscriptLimit) });
        benchmark::DoNotOptimize(cells);
    }
    state.counters["chats"] = double(chats.size());
}

void ChatList(benchmark::State &state)
{
    facts();
    // Opened once, outside the loop, so the time of ChatList leaves out opening the file, while
    // BareChatList pays for it in every pass.
    SqliteDatabase db = open();
    for (auto _ : state)
        benchmark::DoNotOptimize(DontGhostScanner::recentOneToOneChats(db, DontGhostContactResolver()));
}

// Binds the scanner's own limit constant, so the bare run follows any change to it.
// BareChatListReference binds the same value, which leaves the SQL text as the only difference
// between the two.
void BareChatList(benchmark::State &state)
{
    facts();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(chatDb(), DontGhostStatements::recentChats(), { BareParam::of(DontGhostScanner::kChatLimit) }));
}

void BareChatListReference(benchmark::State &state)
{
    facts();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(
            chatDb(), DontGhostStatements::recentChatsReference(), { BareParam::of(DontGhostScanner::kChatLimit) }));
}

// Keeps one connection for all passes and includes building the scanner's result.
// BareLatestActivity only steps the rows and touches their columns, but opens a connection each
// time.
void LatestActivity(benchmark::State &state)
{
    facts();
    SqliteDatabase db = open();
    for (auto _ : state)
        benchmark::DoNotOptimize(DontGhostScanner::latestIMessageActivityByIdentity(db, DontGhostContactResolver()));
}

void BareLatestActivity(benchmark::State &state)
{
    facts();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), DontGhostStatements::latestActivity(), {}));
}

// Runs on the same file with no parameters, like BareLatestActivity, so the gap between the two
// comes from the statement alone.
void BareLatestActivityReference(benchmark::State &state)
{
    facts();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), DontGhostStatements::latestActivityReference(), {}));
}

void BigTranscript(benchmark::State &state)
{
    SqliteDatabase db = open();
    const qint64 chat = facts().bigChatID;
    for (auto _ : state)
        benchmark::DoNotOptimize(DontGhostScanner::loadMessages(db, chat, DontGhostContactResolver()));
}

// Reads the transcript of the big chat, 200,000 messages by default, which shows how well the
// statement copes when the limit covers only part of a chat. The parameters go in order: the chat
// id first, then the row limit.
void BareBigTranscript(benchmark::State &state)
{
    const qint64 chat = facts().bigChatID;
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), DontGhostStatements::transcript(),
            { BareParam::of(chat), BareParam::of(DontGhostScanner::kTranscriptLimit) }));
}

// Uses the same chat, limit and binding order as BareBigTranscript, so both statements face the
// same work.
void BareBigTranscriptReference(benchmark::State &state)
{
    const qint64 chat = facts().bigChatID;
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(chatDb(), DontGhostStatements::transcriptReference(),
            { BareParam::of(chat), BareParam::of(DontGhostScanner::kTranscriptLimit) }));
}

// Prints each statement's plan next to that of its reference, so the two can be compared directly.
// No values are bound, so the plans show how SQLite treats the statements with open parameters.
void explainAll()
{
    facts();
    auto show = [](const char *name, const QByteArray &sql) {
        // The temporary string behind qPrintable lives until the end of the full expression, so
        // the pointer stays valid for the whole printf call.
        std::printf("### %s\n%s\n", name, qPrintable(explainQueryPlan(chatDb(), sql)));
    };
    show("chat list", DontGhostStatements::recentChats());
    show("chat list (reference)", DontGhostStatements::recentChatsReference());
    show("latest activity", DontGhostStatements::latestActivity());
    show("latest activity (reference)", DontGhostStatements::latestActivityReference());
    show("transcript", DontGhostStatements::transcript());
    show("transcript (reference)", DontGhostStatements::transcriptReference());
}

} // namespace

// The full loads and the reference statements run exactly three passes; the others leave the count
// to the library.
BENCHMARK(CandidateLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareCandidateLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ChatList)->Unit(benchmark::kMillisecond);
BENCHMARK(BareChatList)->Unit(benchmark::kMillisecond);
BENCHMARK(BareChatListReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LatestActivity)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLatestActivity)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLatestActivityReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BigTranscript)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBigTranscript)->Unit(benchmark::kMillisecond);
BENCHMARK(BareBigTranscriptReference)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Tests only whether the variable exists, so an empty value or 0 also prints the plans. This
    // happens before the flags are parsed, so the database is prepared and the plans are printed
    // even when a wrong flag then ends the program.
    if (qEnvironmentVariableIsSet("ZARVO_BENCH_EXPLAIN"))
        explainAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
