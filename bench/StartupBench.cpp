// Start-up of the built application, from the process's start to the console's first frame,
// beside the floor: a bare Qt Quick window of the same size. Each launch runs in a fresh
// process with the start-up probe on (ZARVO_STARTUP_REPORT); the probe also reports the
// longest stretch in which the GUI thread did not return to its event loop, and the resident
// memory once the launch has settled (ZARVO_STARTUP_SETTLE_MS, 3 s here).
//
// Homes: the demonstration home, and the same with ZARVO_BENCH_DRAFTS (default 2000) staged
// drafts of 50 context messages. The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
// ZARVO_BENCH_KEEP_HOMES keeps the homes (BenchLaunchHome). The resident figure here is read at
// a fixed 3 s; the idle memory is measured by bench_IdleMemoryBench.
//
// ZARVO_BENCH_LARGE_HOME names a storage home the size of a long real history (made by the
// realistic-data generator, make-home.sh: 1,000,000 messages in 5,300 chats). Its launches add
// the steady state: the probe reports once the whole process has been quiet for 2 s (at most 5 %
// of a core, no GUI-thread gap over 50 ms; at the latest 60 s after the first frame), and the
// benchmark gives how long after the first frame that came (the slowest launch), and how many
// launches never came to rest.
// The launches run on its copy (BenchLargeHome, the home as made): the application keeps its own
// state in its storage home (read state, selection, settings), which would change the original.
#include "BenchLargeHome.h"
#include "BenchLaunchHome.h"
#include "BenchStagedDrafts.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using namespace zarvo;

namespace {

bench::BenchLaunchHome &demoHome()
{
    static bench::BenchLaunchHome home({});
    return home;
}

bench::BenchLaunchHome &draftsHome()
{
    static bench::BenchLaunchHome home = [] {
        bench::BenchLaunchHome::Options options;
        options.drafts = int(bench::envNumber("ZARVO_BENCH_DRAFTS", 2000));
        return bench::BenchLaunchHome(options);
    }();
    return home;
}

// One launch: the figures of its report, with the first frame counted from just before the
// process was started.
struct Launch {
    double firstFrameMs = -1;
    // From the process's start to main(): the loading and linking of the libraries.
    double beforeMainMs = -1;
    double longestStretchMs = -1;
    double stretchesOver50 = -1;
    double longestStretchCpuMs = -1;
    double residentMb = -1;
    // When the probe settled, counted from the first frame; whether the process was quiet then.
    double settledAfterFirstFrameMs = -1;
    bool settledQuietly = false;
    // Where the launch's time went: its steps and its stretches over 50 ms, as reported.
    std::string where;
};

// The copy of the storage home named by ZARVO_BENCH_LARGE_HOME, or empty when none is named or
// it cannot be copied.
QString largeHome()
{
    if (qEnvironmentVariableIsEmpty("ZARVO_BENCH_LARGE_HOME"))
        return {};
    static const bool copied = bench::BenchLargeHome::prepare(bench::BenchLargeHome::Copy::AsMade);
    return copied ? bench::BenchLargeHome::work() : QString();
}

Launch launch(const QString &program, const bench::BenchLaunchHome &home, int round, bool onLargeHome = false)
{
    QProcessEnvironment settle;
    settle.insert(QStringLiteral("ZARVO_STARTUP_SETTLE_MS"), QStringLiteral("3000"));
    if (onLargeHome) {
        settle.insert(QStringLiteral("LUMARO_HOME"), largeHome());
        settle.insert(QStringLiteral("ZARVO_STARTUP_QUIET_MS"), QStringLiteral("2000"));
        settle.insert(QStringLiteral("ZARVO_STARTUP_SETTLE_LIMIT_MS"), QStringLiteral("60000"));
    }
    qint64 spawnedAt = 0;
    const nlohmann::json json = home.launch(program, round, settle, 120000, &spawnedAt);
    if (!json.is_object() || json.value("first_frame_at_ms", qint64(-1)) < 0)
        return {};
    Launch out;
    out.firstFrameMs = double(json["first_frame_at_ms"].get<qint64>() - spawnedAt);
    out.beforeMainMs = double(json["probe_started_at_ms"].get<qint64>() - spawnedAt);
    out.longestStretchMs = double(json["longest_gui_stretch_ms"].get<qint64>());
    out.stretchesOver50 = double(json["gui_stretches_over_50_ms"].get<int>());
    out.longestStretchCpuMs = double(json.value("longest_gui_stretch_cpu_ms", qint64(-1)));
    out.residentMb = double(json["resident_kb"].get<qint64>()) / 1024.0;
    out.settledAfterFirstFrameMs = double(json.value("settled_after_first_frame_ms", qint64(-1)));
    out.settledQuietly = json.value("settled_quietly", false);
    nlohmann::json where = nlohmann::json::object();
    for (const char *key : { "steps", "long_gui_stretches" }) {
        if (json.contains(key))
            where[key] = json[key];
    }
    out.where = where.dump();
    return out;
}

void measure(benchmark::State &state, const QString &program, const bench::BenchLaunchHome &home,
    bool onLargeHome = false)
{
    double settled = 0;
    int restless = 0;
    int round = 0;
    Launch last;
    double stretch = 0;
    double stretchCpu = 0;
    double resident = 0;
    double beforeMain = 0;
    std::string frames;
    for (auto _ : state) {
        last = launch(program, home, ++round, onLargeHome);
        if (last.firstFrameMs < 0) {
            state.SkipWithError("the launch did not report a first frame");
            return;
        }
        state.SetIterationTime(last.firstFrameMs / 1000.0);
        stretch = std::max(stretch, last.longestStretchMs);
        stretchCpu = std::max(stretchCpu, last.longestStretchCpuMs);
        resident = std::max(resident, last.residentMb);
        beforeMain += last.beforeMainMs;
        settled = std::max(settled, last.settledAfterFirstFrameMs);
        restless += last.settledQuietly ? 0 : 1;
        frames += (frames.empty() ? "" : ", ") + std::to_string(int(last.firstFrameMs)) + " ("
            + std::to_string(int(last.beforeMainMs)) + ")";
    }
    state.counters["before_main_ms"]
        = beforeMain / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["longest_gui_stretch_ms"] = stretch;
    // The same stretch measured in the GUI thread's processor time: what the stretch costs
    // without the time it waited for a processor on a loaded machine.
    state.counters["longest_gui_cpu_ms"] = stretchCpu;
    state.counters["resident_MB"] = resident;
    if (onLargeHome) {
        // At rest: quiet for 2 s, counted from the first frame (the slowest launch).
        state.counters["at_rest_after_first_frame_ms"] = settled;
        state.counters["launches_never_at_rest"] = restless;
    }
    // Each launch's first frame (of it, before main()), and the last launch's steps and long
    // stretches, so a figure can be traced to its cause.
    std::fprintf(stderr, "%s: first frames %s ms\n", qPrintable(program), frames.c_str());
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), last.where.c_str());
}

void AppDemoHome(benchmark::State &state)
{
    measure(state, QStringLiteral(ZARVO_APP_PATH), demoHome());
}

void AppDemoHomeWithStagedDrafts(benchmark::State &state)
{
    measure(state, QStringLiteral(ZARVO_APP_PATH), draftsHome());
}

// The long history; its launches start from the demonstration home's configuration folders.
void AppLargeHome(benchmark::State &state)
{
    if (largeHome().isEmpty()) {
        state.SkipWithError("ZARVO_BENCH_LARGE_HOME names no storage home that could be copied");
        return;
    }
    measure(state, QStringLiteral(ZARVO_APP_PATH), demoHome(), true);
}

void FloorBareQuickWindow(benchmark::State &state)
{
    measure(state, QStringLiteral(ZARVO_STARTUP_FLOOR_PATH), demoHome());
}

} // namespace

BENCHMARK(AppDemoHome)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(AppDemoHomeWithStagedDrafts)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(AppLargeHome)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorBareQuickWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
