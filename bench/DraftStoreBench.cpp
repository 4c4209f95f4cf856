// The draft store's reload over a large drafts folder, beside the bare work underneath it:
// listing the folder, reading each file and parsing it as JSON, with no decoding into drafts.
//
// Size: the drafts home of BenchDraftsHome (ZARVO_BENCH_DRAFTS, ZARVO_BENCH_CONTEXT), written into
// a fresh temporary storage home for the run.
#include "BenchDraftsHome.h"
#include "core/AtomicFile.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "support/DraftFileBuilder.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

using namespace zarvo;

namespace {

using DraftsHome = bench::BenchDraftsHome;

// What a store needs besides its home.
struct StoreParts {
    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
};

void DraftStoreReload(benchmark::State &state)
{
    DraftsHome &home = DraftsHome::instance();
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    for (auto _ : state) {
        store.reload();
        benchmark::DoNotOptimize(store.drafts().size());
    }
    if (store.drafts().size() != home.drafts())
        state.SkipWithError("the store did not load every draft");
    state.counters["drafts"] = double(store.drafts().size());
    state.SetBytesProcessed(state.iterations() * home.bytes());
}

void LoadDraftDirs(benchmark::State &state)
{
    DraftsHome &home = DraftsHome::instance();
    for (auto _ : state) {
        DraftStore::LoadResult result
            = DraftStore::loadDraftDirs(home.imessageDir(), home.whatsappDir(), false);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * home.bytes());
}

// The floor under a reload: list, read and parse every file, and nothing more.
void RawReadAndParse(benchmark::State &state)
{
    DraftsHome &home = DraftsHome::instance();
    qsizetype parsed = 0;
    for (auto _ : state) {
        parsed = 0;
        const QDir dir(home.imessageDir());
        for (const QString &name : dir.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (!value.is_discarded())
                ++parsed;
            benchmark::DoNotOptimize(value);
        }
    }
    if (parsed != home.drafts())
        state.SkipWithError("not every file parsed");
    state.SetBytesProcessed(state.iterations() * home.bytes());
}

// What the GUI thread spends on one edit from a view among every draft of the home: the
// lock, the re-read of that one file, the write and the publication from memory. The
// background reload it starts is waited for outside the timing.
void DraftStoreEditOne(benchmark::State &state)
{
    DraftsHome &home = DraftsHome::instance();
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    store.reload();
    const QString id = store.drafts().first().id;
    int round = 0;
    for (auto _ : state) {
        const bool ok = bool(store.updateBody(id, QStringLiteral("Edit %1").arg(++round)));
        state.PauseTiming();
        if (!ok)
            state.SkipWithError("the edit failed");
        store.waitForBackgroundLoads();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The floor under an edit: the bare atomic write of that draft's file.
void BareAtomicWriteOfOne(benchmark::State &state)
{
    bench::bareAtomicWriteOfOne(state, DraftsHome::instance());
}

// The caller's share of building the store: the first load runs on a worker.
void DraftStoreConstruction(benchmark::State &state)
{
    DraftsHome &home = DraftsHome::instance();
    StoreParts parts;
    for (auto _ : state) {
        DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
        benchmark::DoNotOptimize(store.loaded());
        state.PauseTiming();
        store.waitForBackgroundLoads();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(DraftStoreEditOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BareAtomicWriteOfOne)->Unit(benchmark::kMillisecond);
BENCHMARK(DraftStoreConstruction)->Unit(benchmark::kMillisecond);
BENCHMARK(DraftStoreReload)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDraftDirs)->Unit(benchmark::kMillisecond);
BENCHMARK(RawReadAndParse)->Unit(benchmark::kMillisecond);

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
