// The reflection reports' reads over a large generated Messages database
// (BenchMessagesDatabase.h), each beside its bare statement on the same file: the people list
// (and the reference statement it replaces), the 8-message preview of the big chat and the whole
// big chat a thread-arc report reads.
#include "BenchMessagesDatabase.h"
#include "core/AppStoragePaths.h"
#include "labs/eq/EQScanner.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace zarvo;
using namespace zarvo::bench;

namespace {

const MessagesDatabaseFacts &fixture()
{
    static const MessagesDatabaseFacts facts = prepareMessagesDatabase();
    return facts;
}

EQPaths paths()
{
    return EQPaths::below(fixture().home);
}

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
        auto messages = EQScanner::loadMessages(p, fixture().bigChatID, EQScanner::kPreviewLimit, std::nullopt);
        if (!messages)
            state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(messages.value);
    }
}

void BarePreview(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(runBare(p.chatDatabase, EQScanner::messagesStatement(false, true),
            { BareParam::of(fixture().bigChatID), BareParam::of(qint64(EQScanner::kPreviewLimit)) }));
}

void EQThreadArc(benchmark::State &state)
{
    const EQPaths p = paths();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        auto sample = EQScanner::loadContextMessages(p, fixture().bigChatID, EQContextDepth::ThreadArc, now);
        if (!sample)
            state.SkipWithError("the reader failed");
        benchmark::DoNotOptimize(sample.value);
    }
}

void BareThread(benchmark::State &state)
{
    const EQPaths p = paths();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            runBare(p.chatDatabase, EQScanner::messagesStatement(false, false), { BareParam::of(fixture().bigChatID) }));
}

} // namespace

BENCHMARK(EQPeople)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BarePeople)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BarePeopleReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EQPreview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BarePreview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EQThreadArc)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareThread)->Unit(benchmark::kMillisecond)->Iterations(3);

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
