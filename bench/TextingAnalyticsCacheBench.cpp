// The analytics report cache: loadCache over 500 reports of realistic size (every section, 72
// trend rows, 168 rhythm cells, people lists) beside reading and parsing the same files bare with
// nlohmann, and the reuse lookup of one request among them.
#include "labs/textinganalytics/GeneratedAnalyticsReport.h"
#include "labs/textinganalytics/TextingAnalyticsCacheNaming.h"
#include "labs/textinganalytics/TextingAnalyticsController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

// The staging loop and LoadCache's check both use this count. It must stay above 7, or no file is
// written for "filter 7", which ReuseLookup asks for.
constexpr int kReports = 500;

// 500 reports: 100 filters × 5 days each, the request's own files among them.
struct Cache {
    QTemporaryDir dir;
    TextingAnalyticsRequest request { { TextingAnalyticsWindow::Kind::pastYear }, true, "filter 7", false };
    Cache()
    {
        const QDateTime start(QDate(2025, 1, 1), QTime(9, 0));
        for (int i = 0; i < kReports; ++i) {
            TextingAnalyticsRequest r = request;
            // The filter repeats every 100 reports and the moment moves on an hour per report, so
            // "filter 7" gets i = 7, 107, 207, 307 and 407, each 100 hours after the one before.
            r.threadFilter = QStringLiteral("filter %1").arg(i % 100);
            const QDateTime moment = start.addSecs(qint64(i) * 3600);
            const QString path = dir.filePath(TextingAnalyticsCacheNaming::fileName(r, moment));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray::fromStdString(test::generatedAnalyticsReport(i).dump()));
            file.close();
            file.setFileTime(moment, QFileDevice::FileModificationTime);
        }
    }
    static Cache &shared()
    {
        // Built on first use and kept until the process ends, so the files are staged once however
        // often the library reruns a benchmark function.
        static Cache cache;
        return cache;
    }
};

void BareParseOfEveryFile(benchmark::State &state)
{
    Cache &cache = Cache::shared();
    // Listed once outside the timed loop, so the bare figure covers opening, reading and parsing
    // but not the directory scan.
    const QStringList names = QDir(cache.dir.path()).entryList({ "*.json" }, QDir::Files);
    for (auto _ : state) {
        size_t members = 0;
        for (const QString &name : names) {
            QFile file(cache.dir.filePath(name));
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const auto doc = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
            members += doc.size();
        }
        benchmark::DoNotOptimize(members);
    }
    state.counters["files"] = double(names.size());
    // The size of the first file by name, not an average over the files.
    state.counters["bytes_per_file"] = double(QFileInfo(cache.dir.filePath(names.first())).size());
}

void LoadCache(benchmark::State &state)
{
    Cache &cache = Cache::shared();
    for (auto _ : state) {
        // The reports are freed at the end of each pass, so the time includes their destruction.
        const auto reports = TextingAnalyticsController::readCache(cache.dir.path());
        benchmark::DoNotOptimize(reports.size());
        if (reports.size() != kReports)
            state.SkipWithError("not every report was read");
    }
    // The heap that the decoded reports keep, around one load held alive.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        // glibc counts large blocks it maps separately in hblkhd, outside uordblks, so the sum is
        // needed to see both.
        return double(info.uordblks + info.hblkhd);
    };
    const double before = heapInUse();
    // Loaded after the timed loop and held until the function returns, so the second heap reading
    // still includes it.
    const auto kept = TextingAnalyticsController::readCache(cache.dir.path());
    state.counters["kept_MB"] = (heapInUse() - before) / (1024.0 * 1024.0);
}

void ReuseLookup(benchmark::State &state)
{
    Cache &cache = Cache::shared();
    // Built before the loop, so only the search of the directory is timed.
    const QString prefix = TextingAnalyticsCacheNaming::reusePrefix(cache.request);
    for (auto _ : state) {
        const auto found = TextingAnalyticsController::findReusable(cache.dir.path(), prefix);
        benchmark::DoNotOptimize(found.has_value());
        if (!found)
            state.SkipWithError("no report found");
    }
}

BENCHMARK(BareParseOfEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCache)->Unit(benchmark::kMillisecond);
BENCHMARK(ReuseLookup)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zarvo

// Stands outside the namespaces because it defines the program's main(), which must be global.
BENCHMARK_MAIN();
