// The reflection reports' reads over a large generated Messages database
// (BenchMessagesDatabase.h), each beside its bare statement on the same file: the people list,
// the 8-message preview of the big chat and the whole big chat a thread-arc report reads, each
// also beside the reference statement it replaced.
//
//   ZARVO_BENCH_EXPLAIN=1   print EXPLAIN QUERY PLAN of the messages statements before the runs
#include "BenchMessagesDatabase.h"
#include "core/AppStoragePaths.h"
#include "labs/eq/EQScanner.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

// Prepares the database on the first call and hands every later caller the same facts, so all the
// benchmarks here read one file and the preparation is paid once per run.
const MessagesDatabaseFacts &fixture()
{
    static const MessagesDatabaseFacts facts = prepareMessagesDatabase();
    return facts;
}

// Calls fixture(), so the first use builds the database. Each benchmark takes its paths before its
// loop, which keeps that preparation out of the timed iterations.
EQPaths paths()
{
    return EQPaths::below(fixture().home);
}

// Times the application's own reader from open to decoded result. Set against BarePeople, which
// runs the same statement with the same limit, the difference is what the reader adds.
void EQPeople(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state) {
        auto people = EQScanner::loadPeople(p, EQScanner::kPeopleLimit);
        if (!people)
            state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(people.value);
    }
}

void BarePeople(benchmark::State &state)
{
    // The limit is widened to qint64 before it is bound, and it is the one the reader gets, so
    // both ask for the same number of people.
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(p.chatDatabase, EQScanner::peopleStatement(), { BareParam::of(qint64(EQScanner::kPeopleLimit)) }));
}

// The reference statement the people statement replaces, on the same file.
void BarePeopleReference(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(
            p.chatDatabase, EQScanner::peopleReferenceStatement(), { BareParam::of(qint64(EQScanner::kPeopleLimit)) }));
}

void EQPreview(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state) {
        // With no date bound and a limit, this read matches messagesStatement(false, true), the
        // form BarePreview runs.
        auto messages = EQScanner::loadMessages(p, fixture().bigChatID, EQScanner::kPreviewLimit, std::nullopt);
        if (!messages)
            state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(messages.value);
    }
}

void BarePreview(benchmark::State &state)
{
    const EQPaths p = paths();
    // The flags are date bound, then limit. For (false, true) two values are bound, in the order
    // chat, limit; adding a date bound would change the list of parameters as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(p.chatDatabase, EQScanner::messagesStatement(false, true),
            { BareParam::of(fixture().bigChatID), BareParam::of(qint64(EQScanner::kPreviewLimit)) }));
}

// The reference statement the preview's statement replaces, on the same file.
void BarePreviewReference(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(p.chatDatabase, EQScanner::messagesReferenceStatement(false, true),
            { BareParam::of(fixture().bigChatID), BareParam::of(qint64(EQScanner::kPreviewLimit)) }));
}

void EQThreadArc(benchmark::State &state)
{
    const EQPaths p = paths();
    // Taken once before the loop, so every iteration asks for context relative to the same moment
    // and the clock read is not timed.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        auto sample = EQScanner::loadContextMessages(p, fixture().bigChatID, EQContextDepth::ThreadArc, now);
        if (!sample)
            state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(sample.value);
    }
}

// With both flags false the statement has neither date bound nor limit, so the chat is the single
// parameter and the whole conversation is read.
void BareThread(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(p.chatDatabase, EQScanner::messagesStatement(false, false), { BareParam::of(fixture().bigChatID) }));
}

void BareThreadReference(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(p.chatDatabase, EQScanner::messagesReferenceStatement(false, false),
            { BareParam::of(fixture().bigChatID) }));
}

// Prints eight plans: four combinations of date bound and limit, each for the current statement
// and then its reference. The first pair (no bound, limit) is the preview's and the second (no
// bound, no limit) the whole thread's; the date-bound pairs have no bare benchmark here.
void explainMessagesStatements()
{
    const QString path = paths().chatDatabase;
    for (const bool since : { false, true }) {
        for (const bool limit : { true, false }) {
            std::printf("messages statement%s%s:\n%s\n", since ? ", date bound" : "", limit ? ", limit" : "",
                qPrintable(explainQueryPlan(path, EQScanner::messagesStatement(since, limit))));
            std::printf("reference:\n%s\n",
                qPrintable(explainQueryPlan(path, EQScanner::messagesReferenceStatement(since, limit))));
        }
    }
}

} // namespace

// A fixed count replaces the library's own choice of iterations, which would repeat the read until
// enough time had passed. EQPreview and BarePreview leave that choice to the library.
BENCHMARK(EQPeople)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BarePeople)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BarePeopleReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EQPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePreviewReference)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EQThreadArc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareThread)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareThreadReference)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Runs before the arguments are parsed, so the plans are printed even when an unrecognized
    // argument then ends the program. It also builds the database if nothing has yet.
    if (qEnvironmentVariableIsSet("ZARVO_BENCH_EXPLAIN"))
        explainMessagesStatements();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
