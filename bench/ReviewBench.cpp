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

void drainBackground()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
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
        drainBackground();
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
    drainBackground();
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
        drainBackground();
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

// The Drafts page worked out from one publication of 2,000 drafts: the queue, and the rows and
// the detail the page reads.
void DraftsPageRebuild(benchmark::State &state)
{
    bench::BenchDraftsHome &home = bench::BenchDraftsHome::instance(kThreads);
    StoreParts parts;
    DraftStore store(parts.scheduler, parts.approvals, parts.processes, home.path());
    drainBackground();
    DraftsPaneModel page(store, parts.scheduler, nullptr);
    const QList<Draft> drafts = store.drafts();
    for (auto _ : state) {
        const auto threads = DraftsPaneModel::queueThreads(drafts, parts.scheduler.now());
        benchmark::DoNotOptimize(threads.size());
        benchmark::DoNotOptimize(page.threads().size());
        benchmark::DoNotOptimize(page.detail().size());
    }
    state.counters["threads"] = double(page.threads().size());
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
            drainBackground();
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
BENCHMARK(DraftsPageRebuild)->Unit(benchmark::kMillisecond);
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
