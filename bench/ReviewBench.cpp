// The review views' GUI-thread work: a frame of the review bubble during a hold beside a frame of
// the bubble at rest; with 2,000 staged drafts in 500 conversations, a change made from a bubble
// (its publication and the Drafts page rebuilt from it) beside the bare atomic write of the file,
// the page's rebuild alone, and the memory of the loaded drafts with the page and the bubbles'
// host beside the bare decoded records.
//
// Size: the drafts home of BenchDraftsHome (ZARVO_BENCH_DRAFTS, ZARVO_BENCH_CONTEXT) over 500
// conversations. Runs on the offscreen platform with the software scene graph.
#include "BenchDraftsHome.h"
#include "core/AtomicFile.h"
#include "design/ViewHarness.h"
#include "drafts/ApprovalAuthenticator.h"
#include "drafts/DraftStore.h"
#include "platform/FakeProcessInspector.h"
#include "platform/InMemorySecretStore.h"
#include "compose/GlobalComposeSheetModel.h"
#include "review/DraftsPaneModel.h"
#include "review/ReviewBubbleHost.h"
#include "support/DraftFileBuilder.h"
#include "support/VirtualScheduler.h"

#include <QGuiApplication>
#include <QPromise>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QThreadPool>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace zarvo;

namespace {

constexpr int kThreads = 500;
constexpr qint64 kFrameMs = 33;

struct StoreParts {
    VirtualScheduler scheduler;
    InMemorySecretStore secrets;
    ApprovalAuthenticator approvals { secrets };
    FakeProcessInspector processes;
};

QFuture<SendResult> neverSends(const Draft &)
{
    QPromise<SendResult> promise;
    promise.start();
    promise.addResult(
        SendResult { false, std::nullopt, QStringLiteral("not in a benchmark"), 0, std::nullopt });
    promise.finish();
    return promise.future();
}

// Whatever runs in the background, and what it hands back.
void drainBackground()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// The same, with the store's loads first.
void drainBackground(DraftStore &store)
{
    store.waitForBackgroundLoads();
    drainBackground();
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The loaded store of the drafts home and the bubbles' host over it.
struct LoadedReview {
    StoreParts parts;
    DraftStore store { parts.scheduler, parts.approvals, parts.processes,
        bench::BenchDraftsHome::instance(kThreads).path() };
    ReviewBubbleHost host { dependencies() };

    ReviewBubbleModel::Dependencies dependencies()
    {
        drainBackground(store);
        ReviewBubbleModel::Dependencies deps;
        deps.store = &store;
        deps.send = neverSends;
        deps.scheduler = &parts.scheduler;
        return deps;
    }
};

// Runs the event loop until the window has drawn one frame.
void drawOneFrame(QQuickWindow &window)
{
    bool drawn = false;
    const auto connection = QObject::connect(&window, &QQuickWindow::afterRendering, [&] { drawn = true; });
    window.update();
    while (!drawn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
}

void bubbleFrames(benchmark::State &state, bool hold)
{
    LoadedReview review;
    auto &[parts, store, host] = review;
    const QString id = store.drafts().first().id;
    ReviewBubbleModel *model = host.modelFor(id);

    ViewHarness harness;
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("reviewHost"), &host);
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("reviewDraft"), id);
    QString error;
    if (!harness.loadInline(R"(
import QtQuick
import Zarvo.Review
Item {
    width: 560; height: 200
    PendingMessageBubble { x: 20; y: 40; width: 520; host: reviewHost; draftId: reviewDraft }
})",
            &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    harness.show();
    QQuickItem *fill = harness.find(QStringLiteral("holdFill"));
    double lastFill = -1;
    int stillFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A hold restarts before it would send, so every timed frame is a frame of a hold.
        if (hold && (!model->holding() || model->displayedProgress() > 0.9)) {
            model->cancelHold();
            model->beginHold();
        }
        parts.scheduler.advance(kFrameMs);
        state.ResumeTiming();
        drawOneFrame(harness.view());
        state.PauseTiming();
        if (hold && fill && fill->width() == lastFill)
            ++stillFrames;
        lastFill = fill ? fill->width() : 0;
        state.ResumeTiming();
    }
    state.counters["framesWithoutFillChange"] = stillFrames;
}

void BubbleFrameDuringHold(benchmark::State &state)
{
    bubbleFrames(state, true);
}

// The floor: the same bubble redrawn at rest.
void BubbleFrameAtRest(benchmark::State &state)
{
    bubbleFrames(state, false);
}

// A change from a bubble among 2,000 drafts: the edit saved through the bubble's model, the
// store's publication from memory, the bubbles' host and the Drafts page rebuilt from it. The
// background reload the store starts afterwards is waited for outside the timing.
void ChangeFromABubble(benchmark::State &state)
{
    LoadedReview review;
    auto &[parts, store, host] = review;
    DraftsPaneModel page(store, parts.scheduler, &host);
    drainBackground(store);
    const QString id = store.drafts().first().id;
    ReviewBubbleModel *model = host.modelFor(id);
    int rebuilds = 0;
    QObject::connect(&page, &DraftsPaneModel::changed, [&] { ++rebuilds; });
    int round = 0;
    qint64 changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->loadEditor();
        model->setEditedBody(QStringLiteral("Edit %1").arg(++round));
        state.ResumeTiming();
        model->saveEdit();
        state.PauseTiming();
        if (!model->lastError().isEmpty())
            state.SkipWithError(model->lastError().toStdString().c_str());
        ++changes;
        // Rebuilds by the change itself; the reload that follows publishes once more only when
        // it finds something new.
        state.counters["rebuildsPerChange"] = double(rebuilds) / double(changes);
        drainBackground(store);
        rebuilds = 0;
        changes = 0;
        state.ResumeTiming();
    }
}

// The floor under a change: the bare atomic write of that draft's file.
void BareAtomicWriteOfOne(benchmark::State &state)
{
    bench::bareAtomicWriteOfOne(state, bench::BenchDraftsHome::instance(kThreads));
}

// The Drafts page's share of one publication of the store, timed between a receiver connected
// before the page's and one connected after it (receivers run in the order they connected).
// Wall time and this thread's CPU time of the page's share.
qint64 threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct PageTiming {
    QElapsedTimer timer;
    qint64 cpuStart = 0;
    qint64 lastNs = -1;
    qint64 lastCpuNs = 0;
    double cpuTotalNs = 0;
    int timed = 0;

    void attachAround(DraftStore &store, const std::function<void()> &makePage, QObject *context)
    {
        QObject::connect(&store, &DraftStore::draftsChanged, context, [this] {
            timer.start();
            cpuStart = threadCpuNs();
        });
        makePage();
        QObject::connect(&store, &DraftStore::draftsChanged, context, [this] {
            lastNs = timer.nsecsElapsed();
            lastCpuNs = threadCpuNs() - cpuStart;
        });
    }
    void count(benchmark::State &state)
    {
        cpuTotalNs += double(lastCpuNs);
        ++timed;
        state.counters["pageCpuMs"] = cpuTotalNs / timed / 1e6;
    }
};

// The Drafts page as it is once shown: read once, so that it follows the store from then on.
std::unique_ptr<DraftsPaneModel> shownPage(DraftStore &store, const Clock &clock)
{
    auto page = std::make_unique<DraftsPaneModel>(store, clock, nullptr);
    benchmark::DoNotOptimize(page->threads().size());
    return page;
}

// The page made over 2,000 loaded drafts: every conversation grouped and every row made, as a
// rebuild of the whole page from nothing costs.
void DraftsPageFirstBuild(benchmark::State &state)
{
    bench::BenchDraftsHome &home = bench::BenchDraftsHome::instance(kThreads);
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    drainBackground(store);
    for (auto _ : state) {
        DraftsPaneModel page(store, parts.scheduler, nullptr);
        benchmark::DoNotOptimize(page.threads().size());
        state.PauseTiming();
        state.counters["threads"] = double(page.threads().size());
        state.ResumeTiming();
    }
}

// The page's share of the publication that follows an edit of one draft among 2,000.
void DraftsPageAfterAChange(benchmark::State &state)
{
    bench::BenchDraftsHome &home = bench::BenchDraftsHome::instance(kThreads);
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    drainBackground(store);
    std::unique_ptr<DraftsPaneModel> page;
    QObject context;
    PageTiming timing;
    timing.attachAround(
        store, [&] { page = shownPage(store, parts.scheduler); }, &context);
    const QString id = store.drafts().at(store.drafts().size() / 2).id;
    int round = 0;
    for (auto _ : state) {
        timing.lastNs = -1;
        if (!store.updateBody(id, QStringLiteral("Edit %1").arg(++round)))
            state.SkipWithError("the edit failed");
        state.SetIterationTime(double(timing.lastNs) / 1e9);
        timing.count(state);
        drainBackground(store);
    }
    state.counters["threads"] = double(page->threads().size());
}

// The page's share of a background reload's publication: 2,000 drafts decoded anew, none changed.
void DraftsPageAfterAReload(benchmark::State &state)
{
    bench::BenchDraftsHome &home = bench::BenchDraftsHome::instance(kThreads);
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    drainBackground(store);
    std::unique_ptr<DraftsPaneModel> page;
    QObject context;
    PageTiming timing;
    timing.attachAround(
        store, [&] { page = shownPage(store, parts.scheduler); }, &context);
    for (auto _ : state) {
        timing.lastNs = -1;
        store.refresh();
        while (timing.lastNs < 0) {
            store.waitForBackgroundLoads();
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(timing.lastNs) / 1e9);
        timing.count(state);
    }
}

// The items of a visual tree with this object name.
QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    if (!item)
        return found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found += itemsNamed(child, name);
    return found;
}

// The Drafts page's first paint: the page made in a window over its model and drawn once. With
// 2,000 drafts in 500 conversations (the first conversation selected, its drafts as bubbles with
// their context), beside the same page over an empty drafts folder. Also counts the conversation
// rows alive in the list against the rows the list has room to show.
void pageFirstPaint(benchmark::State &state, bool withDrafts)
{
    QTemporaryDir emptyHome;
    const QString homePath = withDrafts ? bench::BenchDraftsHome::instance(kThreads).path() : emptyHome.path();
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, homePath);
    drainBackground(store);
    ReviewBubbleModel::Dependencies deps;
    deps.store = &store;
    deps.send = neverSends;
    deps.scheduler = &parts.scheduler;
    ReviewBubbleHost host(deps);
    DraftsPaneModel page(store, parts.scheduler, &host);
    double rowsAlive = 0;
    double rowsVisible = 0;
    double detailRowsAlive = 0;
    double contextBubblesAlive = 0;
    const double detailRows = double(page.detail().value(QStringLiteral("items")).toList().size());
    for (auto _ : state) {
        state.PauseTiming();
        auto harness = std::make_unique<ViewHarness>();
        harness->view().engine()->rootContext()->setContextProperty(QStringLiteral("draftsPage"), &page);
        harness->view().resize(1100, 760);
        // The page is made the way the console makes a pane: by a Loader already in the window,
        // which gives the page its size and window before the page's bindings run.
        QString error;
        if (!harness->loadInline(R"(
import QtQuick
import Zarvo.Review
Item {
    width: 1100; height: 760
    Loader {
        objectName: "pageLoader"
        anchors.fill: parent
        active: false
        sourceComponent: Component { DraftsPane { model: draftsPage } }
    }
}
)",
                &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        harness->show();
        QObject *loader = harness->find(QStringLiteral("pageLoader"));
        state.ResumeTiming();
        loader->setProperty("active", true);
        drawOneFrame(harness->view());
        state.PauseTiming();
        const QList<QQuickItem *> rows = itemsNamed(harness->root(), QStringLiteral("draftThreadRow"));
        rowsAlive = double(rows.size());
        detailRowsAlive = double(itemsNamed(harness->root(), QStringLiteral("transcriptEntry")).size());
        contextBubblesAlive = double(itemsNamed(harness->root(), QStringLiteral("contextBubble")).size());
        if (!rows.isEmpty()) {
            auto *list = rows.first()->parentItem() ? rows.first()->parentItem()->parentItem() : nullptr;
            rowsVisible = list ? std::ceil(list->height() / (rows.first()->height() + 2)) : 0;
        }
        harness.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rowsAlive"] = rowsAlive;
    state.counters["rowsVisible"] = rowsVisible;
    state.counters["threads"] = double(page.threads().size());
    // The selected conversation's transcript: its rows, and those built for the first paint.
    state.counters["detailRows"] = detailRows;
    state.counters["detailRowsAlive"] = detailRowsAlive;
    state.counters["contextBubblesAlive"] = contextBubblesAlive;
}

void DraftsPageFirstPaint(benchmark::State &state)
{
    pageFirstPaint(state, true);
}

// The floor: the same page over an empty drafts folder.
void EmptyDraftsPageFirstPaint(benchmark::State &state)
{
    pageFirstPaint(state, false);
}

// The compose sheet's reads stand in at the time they took over the large generated Messages
// database (bench/MessagesReadBench: 25.5 ms for both recent lists); the contact search alike.
constexpr int kStandInReadMs = 25;

GlobalComposeSheetModel::Services slowSheetServices(DraftStore &store, Scheduler &scheduler)
{
    GlobalComposeSheetModel::Services services;
    services.store = &store;
    services.scheduler = &scheduler;
    services.whatsappEnabled = [] { return true; };
    const auto recent = [](int limit) {
        QThread::msleep(kStandInReadMs);
        QList<RecentComposeThread> threads;
        for (int i = 0; i < limit; ++i) {
            RecentComposeThread thread;
            thread.id = QStringLiteral("imessage-%1").arg(i);
            thread.handle = QStringLiteral("+1555010%1").arg(i, 4, 10, QLatin1Char('0'));
            thread.title = QStringLiteral("Person %1").arg(i);
            threads.append(thread);
        }
        return threads;
    };
    services.recentIMessage = recent;
    services.recentWhatsApp = recent;
    services.searchContacts = [](const QString &query, int limit) {
        QThread::msleep(kStandInReadMs);
        QList<ContactMatch> matches;
        for (int i = 0; i < limit; ++i)
            matches.append(ContactMatch { query + QString::number(i), QStringLiteral("+1555020%1").arg(i), {}, {} });
        return matches;
    };
    services.loadContext = [](const ComposeRecipient &, int) { return std::optional<QList<ContextMessage>>(QList<ContextMessage>()); };
    return services;
}

// GUI-thread time of the sheet coming on screen (its recent lists start) with 2,000 staged
// drafts; the lists arrive later from the worker.
void ComposeSheetAppears(benchmark::State &state)
{
    LoadedReview review;
    auto &[parts, store, host] = review;
    DraftsPaneModel page(store, parts.scheduler, &host);
    double arrivedMs = 0;
    for (auto _ : state) {
        GlobalComposeSheetModel::Presentation presentation;
        presentation.activeThreads = page.queue();
        GlobalComposeSheetModel sheet(slowSheetServices(store, parts.scheduler), std::move(presentation));
        QElapsedTimer sinceAppear;
        sinceAppear.start();
        sheet.appeared();
        state.PauseTiming();
        while (sheet.recentIMessageThreads().isEmpty() || sheet.recentWhatsAppThreads().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        arrivedMs = double(sinceAppear.nsecsElapsed()) / 1e6;
        sheet.disappeared();
        drainBackground(store);
        state.ResumeTiming();
    }
    state.counters["listsArrivedAfterMs"] = arrivedMs;
}

// GUI-thread time of one keystroke in the recipient field: the search starts on a worker.
void ComposeSheetSearchKeystroke(benchmark::State &state)
{
    LoadedReview review;
    auto &[parts, store, host] = review;
    GlobalComposeSheetModel sheet(slowSheetServices(store, parts.scheduler), {});
    int round = 0;
    for (auto _ : state) {
        sheet.setRecipientQuery(QStringLiteral("jo%1").arg(++round));
        state.PauseTiming();
        drainBackground(store);
        state.ResumeTiming();
    }
}

// The floor under both: one stand-in read, as it would cost the GUI thread if it ran there.
void ComposeSheetReadOnTheGuiThread(benchmark::State &state)
{
    StoreParts parts;
    QTemporaryDir home;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    const auto services = slowSheetServices(store, parts.scheduler);
    for (auto _ : state)
        benchmark::DoNotOptimize(services.recentIMessage(GlobalComposeSheetModel::kRecentIMessageLimit).size());
}

// Heap in use by the loaded drafts with the Drafts page and the bubbles' host (with a model for
// each draft of the selected conversation), beside the bare decoded records.
void MemoryOfTheLoadedDrafts(benchmark::State &state)
{
    bench::BenchDraftsHome &home = bench::BenchDraftsHome::instance(kThreads);
    double bare = 0;
    double withViews = 0;
    for (auto _ : state) {
        drainBackground();
        const size_t before = heapInUse();
        {
            auto records = DraftStore::loadDraftDirs(home.imessageDir(), home.whatsappDir(), false);
            bare = double(heapInUse() - before);
            benchmark::DoNotOptimize(records.drafts.size());
        }
        drainBackground();
        const size_t start = heapInUse();
        {
            StoreParts parts;
            DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
            drainBackground(store);
            ReviewBubbleModel::Dependencies deps;
            deps.store = &store;
            deps.scheduler = &parts.scheduler;
            ReviewBubbleHost host(deps);
            DraftsPaneModel page(store, parts.scheduler, &host);
            for (const QVariant &id : page.detail().value(QStringLiteral("pendingDraftIds")).toList())
                benchmark::DoNotOptimize(host.modelFor(id.toString()));
            withViews = double(heapInUse() - start);
            benchmark::DoNotOptimize(page.threads().size());
        }
    }
    state.counters["bareMB"] = bare / (1024.0 * 1024.0);
    state.counters["withPageMB"] = withViews / (1024.0 * 1024.0);
    state.counters["overBareMB"] = (withViews - bare) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BubbleFrameDuringHold)->Unit(benchmark::kMillisecond);
BENCHMARK(BubbleFrameAtRest)->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeFromABubble)->Unit(benchmark::kMillisecond);
BENCHMARK(BareAtomicWriteOfOne)->Unit(benchmark::kMillisecond);
BENCHMARK(DraftsPageFirstBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(DraftsPageAfterAChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(DraftsPageAfterAReload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(DraftsPageFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyDraftsPageFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeSheetAppears)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeSheetSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(ComposeSheetReadOnTheGuiThread)->Unit(benchmark::kMillisecond);
BENCHMARK(MemoryOfTheLoadedDrafts)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
