// Deep Read's scan over the large generated Messages database (BenchMessagesDatabase.h): the
// scanner with its aggregation, the scanner's reading alone, and the bare iteration of the same
// statement with the same bound on the same file.
#include "BenchMessagesDatabase.h"
#include "core/AppStoragePaths.h"
#include "core/LocalCalendar.h"
#include "labs/deepread/DeepReadAggregator.h"
#include "labs/deepread/DeepReadScanner.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

// Prepares the database on the first call and reuses it afterwards. Benchmarks that ignore the
// result still call this first, because it points the storage home at the generated files and
// messagesDatabasePath() must be asked after that.
const MessagesDatabaseFacts &fixture()
{
    static const MessagesDatabaseFacts facts = prepareMessagesDatabase();
    return facts;
}

// The window is the last year of the generated dates.
const QDateTime &now()
{
    // Kept in a static so that scanning, reading, aggregating and the bare statement all end their
    // 365 days at the same moment.
    static const QDateTime at = generatedDatesEnd();
    return at;
}

void ScanAndAggregate(benchmark::State &state)
{
    fixture();
    const DeepReadScanner scanner(AppStoragePaths::messagesDatabasePath());
    const LocalCalendar calendar = LocalCalendar::current();
    qint64 total = 0;
    for (auto _ : state) {
        auto stats = scanner.scan(365, now(), calendar);
        // The total is taken from a successful scan only, as a failed one has no statistics to
        // read.
        if (!stats)
            state.SkipWithError("the scan failed");
        else
            total = stats.value->totalMessages;
        benchmark::DoNotOptimize(stats.value);
    }
    state.counters["rows"] = double(total);
}

// Runs the read without the aggregation, so the gap to ScanAndAggregate is roughly what
// AggregateOnly measures.
void ScanOnly(benchmark::State &state)
{
    fixture();
    const DeepReadScanner scanner(AppStoragePaths::messagesDatabasePath());
    for (auto _ : state) {
        auto rows = scanner.read(365, now());
        if (!rows)
            state.SkipWithError("the read failed");
        benchmark::DoNotOptimize(rows.value);
    }
}

void AggregateOnly(benchmark::State &state)
{
    fixture();
    // The rows are read once, before timing, and each pass aggregates the same list. On failure
    // the function returns before the loop, which would otherwise dereference a missing value.
    const auto rows = DeepReadScanner(AppStoragePaths::messagesDatabasePath()).read(365, now());
    if (!rows) {
        state.SkipWithError("the read failed");
        return;
    }
    const LocalCalendar calendar = LocalCalendar::current();
    for (auto _ : state)
        benchmark::DoNotOptimize(DeepReadAggregator::aggregate(*rows.value, now(), calendar, 365));
    state.counters["rows"] = double(rows.value->size());
}

void BareStatement(benchmark::State &state)
{
    fixture();
    const QByteArray sql(DeepReadScanner::kStatement);
    // Takes its bound from the scanner's own windowStart, so a change in how the window is
    // computed reaches the bare run too.
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(AppStoragePaths::messagesDatabasePath(), sql,
            { BareParam::of(DeepReadScanner::windowStart(365, now())) }));
}

} // namespace

BENCHMARK(ScanAndAggregate)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(AggregateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BareStatement)->Unit(benchmark::kMillisecond);

// Written out in place of the library's macro so that a QCoreApplication exists before the first
// benchmark and outlives the last. Initialize removes the flags it knows; anything left over ends
// the program with 1 before the database is generated, since that waits for the first fixture()
// call.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
