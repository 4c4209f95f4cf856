// Idle memory of the built application with many staged drafts, beside what it is held to: the
// demonstration home's idle memory plus the drafts' decoded size.
//
// Three homes are made before any launch: the demonstration home; the same without the drafts
// it stages; and the demonstration home with ZARVO_BENCH_DRAFTS (default 2000) more staged
// drafts of 50 context messages. All three open on the same conversation (`imessage-1`, the one
// the 2,000-draft home opens on by itself), as a run that left it open there, so that what is on
// screen is the same and only the drafts differ. A fourth, the demonstration home left to open
// where it opens by itself (its newest draft's conversation), shows what the other conversation
// on screen costs (other_conversation_MB: the demonstration home on `imessage-1` less the same
// on its own choice); it is not part of the comparison. Each home is
// launched once first, as a user's first launch in it (its figure is printed, not counted: it
// makes the caches the later ones read), then ZARVO_BENCH_LAUNCHES times (default 5), the homes
// by turns so that a change of load falls on all of them. A launch's figure is its resident memory
// once it has settled: its first frame drawn, its drafts read and at least 3 s passed, then the
// whole process quiet for ZARVO_BENCH_QUIET_MS (default 2000; see StartupProbe).
//
// The drafts' decoded size is measured here too: the heap in use and the mapped blocks held by
// the drafts read from the drafts home's folders, less those read from the demonstration home's.
// It counts the records themselves (their list) as well as the text they hold.
//
// Counters: each home's median launch; over_demo_MB, the drafts home less the demonstration home
// and the decoded size (what the target is held to); over_without_drafts_MB, the same against
// the home without drafts.
//
// IdleMemoryOnTheLargeHome: the home the size of a long real history (BenchLargeHome, as made:
// WhatsApp on, its newest thread open; and the same with WhatsApp off, the newest iMessage chat
// open, its chat of about 200,000 messages) launched by turns with the demonstration home, in
// the same way. What they are held to: the demonstration home plus what the conversation list
// keeps for the run on that home (kept_list_MB: the WhatsApp list kept by row, the kept Messages
// page, their open connections), measured here as the heap in use and the mapped blocks held by
// the application's own loaders after the list's first page, on the same copy. It skips when the
// large home is missing.
//
// The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include "BenchLargeHome.h"
#include "BenchLaunchHome.h"
#include "BenchStagedDrafts.h"

#include "conversationdata/ConversationDataLoadersFactory.h"
#include "conversations/WhatsAppListKeeper.h"
#include "core/AppStoragePaths.h"
#include "core/HeapPolicy.h"
#include "drafts/DraftStore.h"
#include "messagespane/MessagesPaneModel.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

using namespace zarvo;

namespace {

// A home launched by turns with others. `storage`, when set, is the storage home the launches
// use in place of the launch home's own (whose scratch folder still holds their configuration
// and caches).
struct IdleHome {
    IdleHome(const char *name, bench::BenchLaunchHome::Options options, QString storage = {})
        : name(name)
        , home(std::make_unique<bench::BenchLaunchHome>(options))
        , storage(std::move(storage))
    {
    }

    const char *name;
    std::unique_ptr<bench::BenchLaunchHome> home;
    QString storage;
    std::vector<double> residentMb;
    double firstLaunchMb = -1;
};

// The homes compared, in this order: the demonstration home, the same without its drafts, the
// same with the staged drafts (all three on one conversation), and the demonstration home on the
// conversation it opens by itself.
std::vector<IdleHome> &homes()
{
    static std::vector<IdleHome> made = [] {
        const QString conversation = QStringLiteral("imessage-1");
        bench::BenchLaunchHome::Options demo;
        demo.openOn = conversation;
        bench::BenchLaunchHome::Options withoutDrafts = demo;
        withoutDrafts.withoutDemoDrafts = true;
        bench::BenchLaunchHome::Options withDrafts = demo;
        withDrafts.drafts = int(bench::envNumber("ZARVO_BENCH_DRAFTS", 2000));
        std::vector<IdleHome> out;
        out.emplace_back("demonstration home", demo);
        out.emplace_back("demonstration home without its drafts", withoutDrafts);
        out.emplace_back("demonstration home with staged drafts", withDrafts);
        out.emplace_back(
            "demonstration home on the conversation it opens by itself", bench::BenchLaunchHome::Options {});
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
    if (!idle.storage.isEmpty())
        settle.insert(QString::fromLatin1(AppStoragePaths::kHomeOverrideVariable), idle.storage);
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

// Each home's first launch, then ZARVO_BENCH_LAUNCHES counted ones by turns; false when a
// counted launch did not settle.
bool launchByTurns(std::vector<IdleHome *> all, int firstRound)
{
    const int launches = int(bench::envNumber("ZARVO_BENCH_LAUNCHES", 5));
    int round = firstRound;
    for (IdleHome *idle : all) {
        idle->residentMb.clear();
        idle->firstLaunchMb = idleLaunch(*idle, ++round, "first");
    }
    for (int i = 0; i < launches; ++i) {
        for (IdleHome *idle : all) {
            const double mb = idleLaunch(*idle, ++round, qPrintable(QStringLiteral("counted %1").arg(i + 1)));
            if (mb < 0)
                return false;
            idle->residentMb.push_back(mb);
        }
    }
    return true;
}

void printLaunches(const std::vector<IdleHome *> &all)
{
    for (const IdleHome *idle : all) {
        std::string figures;
        for (const double mb : idle->residentMb)
            figures += (figures.empty() ? "" : ", ") + QString::number(mb, 'f', 1).toStdString();
        std::fprintf(stderr, "%s: first %.1f MB; counted %s MB; median %.1f MB\n", idle->name,
            idle->firstLaunchMb, figures.c_str(), median(idle->residentMb));
    }
}

void IdleMemoryWithStagedDrafts(benchmark::State &state)
{
    std::vector<IdleHome> &all = homes();
    const double decoded = decodedBytes(*all[2].home) - decodedBytes(*all[0].home);
    for (auto _ : state) {
        if (!launchByTurns({ &all[0], &all[1], &all[2], &all[3] }, 0)) {
            state.SkipWithError("a launch did not settle");
            return;
        }
    }
    const double demo = median(all[0].residentMb);
    const double withoutDrafts = median(all[1].residentMb);
    const double drafts = median(all[2].residentMb);
    const double decodedMb = decoded / (1024.0 * 1024.0);
    state.counters["decoded_MB"] = decodedMb;
    state.counters["demo_MB"] = demo;
    state.counters["without_drafts_MB"] = withoutDrafts;
    state.counters["drafts_MB"] = drafts;
    state.counters["over_demo_MB"] = drafts - demo - decodedMb;
    state.counters["over_without_drafts_MB"] = drafts - withoutDrafts - decodedMb;
    state.counters["other_conversation_MB"] = demo - median(all[3].residentMb);
    printLaunches({ &all[0], &all[1], &all[2], &all[3] });
    std::fprintf(stderr, "drafts' decoded size %.1f MB\n", decodedMb);
}

// What the application's loaders keep for the run once the list's first page is read on the
// storage home `storage`, with or without WhatsApp: the heap in use and the mapped blocks they
// still hold after the page itself is gone. Read on a worker, as the application reads it;
// `whatsappOnly` gives the WhatsApp list alone (the keeper and its connection), and with
// `sqliteBytes` the share of it that SQLite holds (the connection's page cache and schema).
double keptListBytes(
    const QString &storage, bool whatsapp, bool whatsappOnly = false, double *sqliteBytes = nullptr)
{
    const QByteArray before = qgetenv(AppStoragePaths::kHomeOverrideVariable);
    qputenv(AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(storage));
    HeapPolicy::returnFreedMemory();
    const double heap = heapAndMappedBytes();
    const double sqlite = double(sqlite3_memory_used());
    double held = 0;
    if (whatsappOnly) {
        WhatsAppListKeeper keeper;
        std::async(std::launch::async, [&] {
            (void)keeper.load(int(MessagesPaneModel::kPageSize) + 1);
        }).get();
        held = heapAndMappedBytes() - heap;
        if (sqliteBytes)
            *sqliteBytes = double(sqlite3_memory_used()) - sqlite;
    } else {
        const ConversationDataLoaders loaders = makeConversationDataLoaders({});
        std::async(std::launch::async, [&] {
            (void)loaders.loadPage(std::nullopt, MessagesPaneModel::kPageSize, whatsapp);
        }).get();
        held = heapAndMappedBytes() - heap;
    }
    qputenv(AppStoragePaths::kHomeOverrideVariable, before);
    return held;
}

void IdleMemoryOnTheLargeHome(benchmark::State &state)
{
    if (!bench::BenchLargeHome::prepare(bench::BenchLargeHome::Copy::AsMade)) {
        state.SkipWithError("no large home (ZARVO_BENCH_LARGE_HOME)");
        return;
    }
    const QString whatsappOff = bench::BenchLargeHome::withoutWhatsApp();
    if (whatsappOff.isEmpty()) {
        state.SkipWithError("the large home without WhatsApp could not be made");
        return;
    }
    IdleHome &demo = homes()[0];
    IdleHome asMade("large home as made (WhatsApp on)", {}, bench::BenchLargeHome::work());
    IdleHome withoutWhatsApp("large home with WhatsApp off", {}, whatsappOff);
    constexpr double mb = 1024.0 * 1024.0;
    const double keptOn = keptListBytes(bench::BenchLargeHome::work(), true) / mb;
    const double keptOff = keptListBytes(whatsappOff, false) / mb;
    double keptWhatsAppSqlite = 0;
    const double keptWhatsApp
        = keptListBytes(bench::BenchLargeHome::work(), true, true, &keptWhatsAppSqlite) / mb;
    keptWhatsAppSqlite /= mb;
    for (auto _ : state) {
        if (!launchByTurns({ &demo, &asMade, &withoutWhatsApp }, 100)) {
            state.SkipWithError("a launch did not settle");
            return;
        }
    }
    const double demoMb = median(demo.residentMb);
    state.counters["demo_MB"] = demoMb;
    state.counters["as_made_MB"] = median(asMade.residentMb);
    state.counters["whatsapp_off_MB"] = median(withoutWhatsApp.residentMb);
    state.counters["kept_list_as_made_MB"] = keptOn;
    state.counters["kept_list_whatsapp_off_MB"] = keptOff;
    state.counters["kept_whatsapp_list_MB"] = keptWhatsApp;
    state.counters["kept_whatsapp_sqlite_MB"] = keptWhatsAppSqlite;
    state.counters["over_demo_as_made_MB"] = median(asMade.residentMb) - demoMb - keptOn;
    state.counters["over_demo_whatsapp_off_MB"] = median(withoutWhatsApp.residentMb) - demoMb - keptOff;
    printLaunches({ &demo, &asMade, &withoutWhatsApp });
    std::fprintf(stderr,
        "kept by the list: %.1f MB as made (of which the WhatsApp list and its connection %.1f MB, "
        "SQLite's share of that %.1f MB), %.1f MB with WhatsApp off\n",
        keptOn, keptWhatsApp, keptWhatsAppSqlite, keptOff);
}

} // namespace

BENCHMARK(IdleMemoryWithStagedDrafts)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(IdleMemoryOnTheLargeHome)->Iterations(1)->Unit(benchmark::kSecond);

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
