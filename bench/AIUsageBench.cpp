// The usage ledger's recording with 5,000 events held: what stays on the main thread (append,
// prune, hand-over of the snapshot to the ledger's writer), the whole round trip up to the file
// (record, then wait for the writer's encode and atomic write), beside the bare encode and the
// bare atomic write of the same document.
#include "aiusage/AIUsageLedger.h"

#include "core/AtomicFile.h"
#include "core/IsoDate.h"
#include "support/VirtualClock.h"

#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

using namespace zarvo;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 4, 15), QTime(12, 0), Qt::UTC);

QList<AIUsageEvent> sampleEvents(int count)
{
    QList<AIUsageEvent> events;
    events.reserve(count);
    for (int i = 0; i < count; ++i) {
        AIUsageEvent e;
        e.id = AIUsageEvent::newID();
        e.timestamp = IsoDate::format(kNow.addSecs(-3600 - i * 60));
        e.lab = QStringLiteral("deepRead");
        e.provider = QStringLiteral("anthropic");
        e.modelID = QStringLiteral("claude-sonnet-4-6");
        e.inputTokens = 9000 + i;
        e.outputTokens = 1200;
        e.costUSD = 0.045 + i * 1e-6;
        e.costBasis = AICostBasis::Exact;
        e.runID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        events.append(e);
    }
    return events;
}

void LedgerRecordWith5000(benchmark::State &state)
{
    QTemporaryDir dir;
    VirtualClock clock(kNow);
    AIUsageLedger::Options options;
    options.filePath = dir.filePath(QStringLiteral("ai-usage.json"));
    options.clock = &clock;
    options.timeZone = QTimeZone::utc();
    AIUsageLedger ledger(options);
    ledger.mutableDatabase().events = sampleEvents(5000);
    const AIUsageEvent next = sampleEvents(1).front();
    for (auto _ : state) {
        ledger.record(next); // at 5,001 the oldest goes: the ledger stays at 5,000
        benchmark::DoNotOptimize(ledger.database().events.size());
    }
    state.counters["events"] = double(ledger.database().events.size());
}
BENCHMARK(LedgerRecordWith5000)->Unit(benchmark::kMillisecond);

void LedgerRecordAndFlushWith5000(benchmark::State &state)
{
    QTemporaryDir dir;
    VirtualClock clock(kNow);
    AIUsageLedger::Options options;
    options.filePath = dir.filePath(QStringLiteral("ai-usage.json"));
    options.clock = &clock;
    options.timeZone = QTimeZone::utc();
    AIUsageLedger ledger(options);
    ledger.mutableDatabase().events = sampleEvents(5000);
    const AIUsageEvent next = sampleEvents(1).front();
    for (auto _ : state) {
        ledger.record(next);
        ledger.flush(); // the file holds it
        benchmark::DoNotOptimize(ledger.lastErrorText().size());
    }
}
BENCHMARK(LedgerRecordAndFlushWith5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareEncodeOf5000(benchmark::State &state)
{
    AIUsageDatabase db;
    db.events = sampleEvents(5000);
    for (auto _ : state) {
        const std::string text = db.toJson().dump(2);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BareEncodeOf5000)->Unit(benchmark::kMillisecond);

void BareAtomicWriteOf5000(benchmark::State &state)
{
    QTemporaryDir dir;
    AIUsageDatabase db;
    db.events = sampleEvents(5000);
    const std::string text = db.toJson().dump(2);
    const QString path = dir.filePath(QStringLiteral("ai-usage.json"));
    for (auto _ : state) {
        const FileWriteResult written
            = AtomicFile::writeAtomically(path, QByteArrayView(text.data(), qsizetype(text.size())));
        benchmark::DoNotOptimize(written.ok);
    }
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BareAtomicWriteOf5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
