/*
 * Builds one temporary home of staged drafts per thread count and keeps it until the program ends,
 * so that benchmarks with the same count share it. The write benchmark saves a loaded draft over
 * its own file, which leaves the set of drafts as it was.
 */
#include "BenchDraftsHome.h"
#include "BenchStagedDrafts.h"

#include "core/AtomicFile.h"
#include "drafts/DraftStore.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace zarvo::bench {

BenchDraftsHome &BenchDraftsHome::instance(int threads)
{
    static std::map<int, std::unique_ptr<BenchDraftsHome>> homes;
    auto &home = homes[threads];
    // A constructor that throws leaves this entry null, so the next call tries again.
    if (!home)
        home.reset(new BenchDraftsHome(threads));
    return *home;
}

BenchDraftsHome::BenchDraftsHome(int threads)
    : m_drafts(int(envNumber("ZARVO_BENCH_DRAFTS", 2000)))
    , m_threads(threads)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_bytes = writeStagedDrafts(m_dir.path(), m_drafts, int(envNumber("ZARVO_BENCH_CONTEXT", 50)), threads);
}

void bareAtomicWriteOfOne(benchmark::State &state, const BenchDraftsHome &home)
{
    const auto result = DraftStore::loadDraftDirs(home.imessageDir(), home.whatsappDir(), false);
    const Draft draft = result.drafts.first();
    const QString path = home.imessageDir() + QLatin1Char('/') + draft.id + QStringLiteral(".json");
    for (auto _ : state) {
        // toJson() runs inside the loop, so its cost is part of the figure.
        if (!AtomicFile::writeJsonAtomically(path, draft.toJson(), JsonLayout::Pretty))
            state.SkipWithError("the write failed");
    }
}

} // namespace zarvo::bench
