// Idle memory of the built application with many staged drafts, beside what it is held to: the
// demonstration home's idle memory plus the drafts' decoded size.
//
// Three homes are made before any launch: the demonstration home; the same without the drafts
// it stages, which opens on the same conversation as the next; and the demonstration home with
// ZARVO_BENCH_DRAFTS (default 2000) more staged drafts of 50 context messages. Each home is
// launched once first, as a user's first launch in it (its figure is printed, not counted: it
// makes the caches the later ones read), then ZARVO_BENCH_LAUNCHES times (default 5), the homes
// by turns so that a change of load falls on all three. A launch's figure is its resident memory
// once it has settled: its first frame drawn, its drafts read and at least 3 s passed, then the
// whole process quiet for ZARVO_BENCH_QUIET_MS (default 2000; see StartupProbe).
//
// The drafts' decoded size is measured here too: the heap in use and the mapped blocks held by
// the drafts read from the drafts home's folders, less those read from the demonstration home's.
// It counts the records themselves (their list) as well as the text they hold.
//
// Counters: each home's median launch; over_demo_MB, the drafts home less the demonstration home
// and the decoded size (what the target is held to); over_same_conversation_MB, the same against
// the home without drafts. The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include "BenchLaunchHome.h"
#include "BenchStagedDrafts.h"

#include "core/HeapPolicy.h"
#include "drafts/DraftStore.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zarvo;

namespace {

struct IdleHome {
    IdleHome(const char *name, bench::BenchLaunchHome::Options options)
        : name(name)
        , home(std::make_unique<bench::BenchLaunchHome>(options))
    {
    }

    const char *name;
    std::unique_ptr<bench::BenchLaunchHome> home;
    std::vector<double> residentMb;
    double firstLaunchMb = -1;
};

std::vector<IdleHome> &homes()
{
    static std::vector<IdleHome> made = [] {
        bench::BenchLaunchHome::Options withoutDrafts;
        withoutDrafts.withoutDemoDrafts = true;
        bench::BenchLaunchHome::Options withDrafts;
        withDrafts.drafts = int(bench::envNumber("ZARVO_BENCH_DRAFTS", 2000));
        std::vector<IdleHome> out;
        out.emplace_back("demonstration home", bench::BenchLaunchHome::Options {});
        out.emplace_back("demonstration home without its drafts", withoutDrafts);
        out.emplace_back("demonstration home with staged drafts", withDrafts);
        return out;
    }();
    return made;
}

double heapAndMappedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The bytes the drafts of a home's folders hold once read.
double decodedBytes(const bench::BenchLaunchHome &home)
{
    const double before = heapAndMappedBytes();
    const auto read = DraftStore::loadDraftDirs(home.imessageDrafts(), home.whatsappDrafts(), true);
    const double held = heapAndMappedBytes() - before;
    benchmark::DoNotOptimize(read.drafts.size());
    return held;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One settled launch's resident memory in MB, or -1 with the reason printed.
double idleLaunch(const IdleHome &idle, int round, const char *which)
{
    QProcessEnvironment settle;
    settle.insert(QStringLiteral("ZARVO_STARTUP_SETTLE_MS"), QStringLiteral("3000"));
    settle.insert(QStringLiteral("ZARVO_STARTUP_QUIET_MS"),
        QString::number(bench::envNumber("ZARVO_BENCH_QUIET_MS", 2000)));
    settle.insert(QStringLiteral("ZARVO_STARTUP_SETTLE_LIMIT_MS"), QStringLiteral("120000"));
    const nlohmann::json report = idle.home->launch(QStringLiteral(ZARVO_APP_PATH), round, settle, 180000);
    if (!report.is_object() || report.value("resident_kb", qint64(-1)) <= 0) {
        std::fprintf(stderr, "%s, %s launch: no report\n", idle.name, which);
        return -1;
    }
    const double mb = double(report["resident_kb"].get<qint64>()) / 1024.0;
    qint64 draftsReadAt = -1;
    for (const auto &step : report.value("steps", nlohmann::json::array())) {
        if (step.value("step", std::string()) == "drafts read")
            draftsReadAt = step.value("at_ms", qint64(-1));
    }
    std::fprintf(stderr, "%s, %s launch: %.1f MB, settled %.1f s after its first frame%s%s\n", idle.name,
        which, mb, double(report.value("settled_after_first_frame_ms", qint64(-1))) / 1000.0,
        report.value("settled_quietly", false) ? "" : " (NOT QUIET: the limit was reached)",
        draftsReadAt >= 0 ? qPrintable(QStringLiteral(", drafts read %1 ms in").arg(draftsReadAt)) : "");
    return report.value("settled_quietly", false) ? mb : -1;
}

void IdleMemoryWithStagedDrafts(benchmark::State &state)
{
    std::vector<IdleHome> &all = homes();
    const int launches = int(bench::envNumber("ZARVO_BENCH_LAUNCHES", 5));
    const double decoded = decodedBytes(*all[2].home) - decodedBytes(*all[0].home);
    for (auto _ : state) {
        int round = 0;
        for (IdleHome &idle : all)
            idle.firstLaunchMb = idleLaunch(idle, ++round, "first");
        for (int i = 0; i < launches; ++i) {
            for (IdleHome &idle : all) {
                const double mb
                    = idleLaunch(idle, ++round, qPrintable(QStringLiteral("counted %1").arg(i + 1)));
                if (mb < 0) {
                    state.SkipWithError("a launch did not settle");
                    return;
                }
                idle.residentMb.push_back(mb);
            }
        }
    }
    const double demo = median(all[0].residentMb);
    const double sameConversation = median(all[1].residentMb);
    const double drafts = median(all[2].residentMb);
    const double decodedMb = decoded / (1024.0 * 1024.0);
    state.counters["decoded_MB"] = decodedMb;
    state.counters["demo_MB"] = demo;
    state.counters["same_conversation_MB"] = sameConversation;
    state.counters["drafts_MB"] = drafts;
    state.counters["over_demo_MB"] = drafts - demo - decodedMb;
    state.counters["over_same_conversation_MB"] = drafts - sameConversation - decodedMb;
    for (const IdleHome &idle : all) {
        std::string figures;
        for (const double mb : idle.residentMb)
            figures += (figures.empty() ? "" : ", ") + QString::number(mb, 'f', 1).toStdString();
        std::fprintf(stderr, "%s: first %.1f MB; counted %s MB; median %.1f MB\n", idle.name,
            idle.firstLaunchMb, figures.c_str(), median(idle.residentMb));
    }
    std::fprintf(stderr, "drafts' decoded size %.1f MB\n", decodedMb);
}

} // namespace

BENCHMARK(IdleMemoryWithStagedDrafts)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    HeapPolicy::keepLargeBlocksOutOfTheHeap();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Every home is made before the first launch.
    homes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
