// The Messages pane's conversation column over the bench database (5,000 chats): its first
// paint with and without the list cache, a page install of the whole list, search filtering per
// keystroke, the reload that follows a publication of 2,000 staged drafts and the memory of the
// loaded list, each beside its floor in the same run.
//
// The GUI-thread check is on: every database read runs through the pane's loaders on worker
// threads, as in the application; an open on the GUI thread stops the run.
#include "BenchDraftsHome.h"
#include "BenchGuiThreadCheck.h"
#include "BenchMessagesDatabase.h"
#include "conversationdata/ConversationDataLoadersFactory.h"
#include "conversationdata/ConversationListLoader.h"
#include "conversations/ConversationConsolidationPolicy.h"
#include "conversations/ConversationPagingPolicy.h"
#include "conversations/ConversationSearchPolicy.h"
#include "conversations/MessageConversation.h"
#include "drafts/DraftStore.h"
#include "messagespane/MessagesPaneModel.h"
#include "support/VirtualScheduler.h"
#include "viewstate/MessagesViewState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>
#include <deque>
#include <future>
#include <malloc.h>
#include <memory>

using namespace zarvo;

namespace {

// Runs a read where the application runs it: on a worker thread.
template <typename F> auto onWorker(F read)
{
    return std::async(std::launch::async, std::move(read)).get();
}

// The bench database's list, read page by page as the pane pages it: up to `count` raw threads.
const QList<RecentComposeThread> &loadedThreads()
{
    static const QList<RecentComposeThread> threads = [] {
        (void)bench::prepareMessagesDatabase();
        const ConversationDataLoaders loaders = makeConversationDataLoaders({});
        return onWorker([loaders] {
            QList<RecentComposeThread> all;
            std::optional<QDateTime> cursor;
            for (;;) {
                const ConversationPage page = loaders.loadPage(cursor, MessagesPaneModel::kPageSize, false);
                all = ConversationPagingPolicy::appendingPage(page.page, all);
                cursor = ConversationPagingPolicy::nextCursor(all);
                if (!page.hasMore || !cursor || all.size() >= 5000)
                    break;
            }
            return all;
        });
    }();
    return threads;
}

QList<RecentComposeThread> firstThreads(qsizetype count)
{
    return loadedThreads().mid(0, std::min(count, loadedThreads().size()));
}

// The staged drafts of the drafts home (ZARVO_BENCH_DRAFTS, default 2,000, over 400 people, none
// of them in the bench database), read on a worker as the store reads them and in its order.
const DraftList &stagedDrafts()
{
    static const DraftList drafts = onWorker([] {
        const bench::BenchDraftsHome &home = bench::BenchDraftsHome::instance(400);
        return DraftList(DraftStore::loadDraftDirs(home.imessageDir(), home.whatsappDir(), false).drafts);
    });
    return drafts;
}

// A pane as the application makes it, over a view state holding `cache` (none: no cache).
// Background jobs go to `runner`; a null runner drops them (the refresh and the transcript
// preloads are not part of what is measured then).
struct Pane {
    explicit Pane(std::optional<QList<RecentComposeThread>> cache, BackgroundRunner runner = {})
    {
        loaders = makeConversationDataLoaders({});
        const BackgroundRunner jobs = runner ? runner : BackgroundRunner([](BackgroundPriority, auto) {});
        state = std::make_unique<MessagesViewState>(
            scheduler, loaders, dir.filePath(QStringLiteral("read.json")), jobs);
        if (cache)
            state->setRecentThreadsCache(
                RecentThreadsCache { *cache, QStringLiteral("bench"), false, scheduler.now() });
        MessagesPaneModel::Options options;
        options.viewState = state.get();
        options.scheduler = &scheduler;
        options.loaders = loaders;
        options.runner = jobs;
        options.whatsappEnabled = [] { return false; };
        options.drafts = [this] { return drafts; };
        options.searchAllTime = [](bool, int) { return QList<RecentComposeThread>(); };
        pane = std::make_unique<MessagesPaneModel>(std::move(options));
    }

    QTemporaryDir dir;
    DraftList drafts; // what the store has published
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    ConversationDataLoaders loaders;
    std::unique_ptr<MessagesViewState> state;
    std::unique_ptr<MessagesPaneModel> pane;
};

// The floor of a first paint: an empty pane made and asked to load (no cache, nothing read).
void EmptyPaneFirstFrame(benchmark::State &state)
{
    (void)loadedThreads();
    for (auto _ : state) {
        Pane pane(std::nullopt);
        pane.pane->reloadConversations();
        benchmark::DoNotOptimize(pane.pane->conversationsEverLoaded());
    }
}

// The pane reopened over the list cache: its rows are installed before any read.
void CachedFirstPaint(benchmark::State &state)
{
    const QList<RecentComposeThread> cache = firstThreads(state.range(0));
    for (auto _ : state) {
        Pane pane(cache);
        pane.pane->reloadConversations();
        if (pane.pane->listModel().rowCountValue() != cache.size())
            state.SkipWithError("the cached rows were not installed");
    }
    state.counters["rows"] = double(cache.size());
    state.counters["budget_ms"] = state.range(0) <= 120 ? 50 : 100;
}

// The floor of the first paint without a cache: the bare first-page read on a worker thread.
void BareFirstPageRead(benchmark::State &state)
{
    (void)loadedThreads();
    const ConversationDataLoaders loaders = makeConversationDataLoaders({});
    for (auto _ : state) {
        benchmark::DoNotOptimize(onWorker([loaders] {
            (void)loaders.dataFingerprint(false);
            return loaders.loadPage(std::nullopt, MessagesPaneModel::kPageSize, false);
        }));
    }
}

// Without a cache: the skeleton at once (nothing installed when the reload returns), then the
// rows when the first page has come back through the event loop.
void UncachedFirstPaint(benchmark::State &state)
{
    (void)loadedThreads();
    bool skeletonFirst = true;
    for (auto _ : state) {
        Pane pane(std::nullopt, [](BackgroundPriority, std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        });
        QEventLoop loop;
        QObject::connect(pane.pane.get(), &MessagesPaneModel::listChanged, &loop, &QEventLoop::quit);
        pane.pane->reloadConversations();
        skeletonFirst = skeletonFirst && !pane.pane->conversationsEverLoaded();
        loop.exec();
        if (pane.pane->listModel().rowCountValue() == 0)
            state.SkipWithError("no rows arrived");
        state.PauseTiming();
        // The transcript preloads started by the install are not part of the paint.
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
    state.counters["skeleton_first"] = skeletonFirst ? 1 : 0;
    state.counters["budget_over_floor_ms"] = 60;
}

// The whole list folded anew, as contact identities arriving do it: the merge of the 5,000 raw
// threads on a worker (waited for here, so the wall time holds it), then the install of its
// result and the model's diff by id on the GUI thread (the CPU column, the GUI thread's part).
void PageInstall(benchmark::State &state)
{
    const QList<RecentComposeThread> all = loadedThreads();
    const QList<RecentComposeThread> before = all.mid(0, all.size() - MessagesPaneModel::kPageSize);
    Pane pane(before, [](BackgroundPriority, std::function<void()> job) { onWorker(std::move(job)); });
    pane.pane->reloadConversations();
    QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    bool longer = true;
    for (auto _ : state) {
        state.PauseTiming();
        pane.state->setRecentThreadsCache(RecentThreadsCache {
            longer ? all : before, QStringLiteral("bench"), false, pane.scheduler.now() });
        state.ResumeTiming();
        pane.pane->reapplyConsolidation();
        QCoreApplication::processEvents();
        if (pane.pane->installed().size() != (longer ? all : before).size())
            state.SkipWithError("the folded list was not installed");
        longer = !longer;
    }
    state.counters["rows"] = double(all.size());
    state.counters["budget_ms"] = 16;
}

// The GUI-thread part of a page install as the pane does it: the page read and merged into the
// list on a worker, then its result applied (the cache and the model's diff by id) when it comes
// back through the event loop. The last page of the list arrives at the end of 4,880 rows.
void PageInstallMergedOnWorker(benchmark::State &state)
{
    const QList<RecentComposeThread> all = loadedThreads();
    const QList<RecentComposeThread> before = all.mid(0, all.size() - MessagesPaneModel::kPageSize);
    for (auto _ : state) {
        state.PauseTiming();
        std::deque<std::function<void()>> jobs;
        auto pane = std::make_unique<Pane>(before,
            [&jobs](BackgroundPriority, std::function<void()> job) { jobs.push_back(std::move(job)); });
        pane->pane->reloadConversations();
        jobs.clear(); // the refresh of the first page is not part of it
        pane->pane->loadNextConversationPage();
        if (jobs.size() != 1) {
            state.SkipWithError("no page was asked for");
            break;
        }
        onWorker(std::move(jobs.front()));
        jobs.clear();
        state.ResumeTiming();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (pane->pane->listModel().rowCountValue() <= before.size())
            state.SkipWithError("the page was not installed");
        pane.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(all.size());
    state.counters["budget_ms"] = 16;
}

// The floor of a page install: the bare merge of the same threads into rows, without the
// pane's filters, the model diff and the row texts.
void BareMerge(benchmark::State &state)
{
    const QList<RecentComposeThread> all = loadedThreads();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MessageConversation::merge(MessageLookback::AllTime, {},
            ConversationConsolidationPolicy::merge(
                all, ConversationConsolidationPolicy::ContactIdentities {}),
            std::nullopt));
    }
}

// One keystroke in the search field over the 5,000 loaded rows: the list is derived anew and
// the model diffed (the database search waits for a pause and is not part of it).
void SearchKeystroke(benchmark::State &state)
{
    Pane pane(loadedThreads());
    pane.pane->reloadConversations();
    const QStringList texts { QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("ann"),
        QStringLiteral("an"), QStringLiteral("a"), QString() };
    qsizetype at = 0;
    for (auto _ : state) {
        pane.pane->setSearch(texts[at]);
        at = (at + 1) % texts.size();
    }
    state.counters["rows"] = double(loadedThreads().size());
    state.counters["budget_ms"] = 8;
}

// The same over digits of the handles, so each keystroke keeps a part of the rows and the model
// loses or regains rows all through the list, not only at its end.
void SearchKeystrokePartlyMatching(benchmark::State &state)
{
    Pane pane(loadedThreads());
    pane.pane->reloadConversations();
    const QStringList texts { QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"),
        QStringLiteral("12"), QStringLiteral("1"), QString() };
    qsizetype at = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        pane.pane->setSearch(texts[at]);
        shown += pane.pane->listModel().rowCountValue();
        at = (at + 1) % texts.size();
    }
    state.counters["rows"] = double(loadedThreads().size());
    state.counters["mean_shown"] = double(shown) / double(std::max<qint64>(1, state.iterations()));
    state.counters["budget_ms"] = 8;
}

// The floor of a keystroke: the bare search filter over the same rows.
void BareSearchFilter(benchmark::State &state)
{
    QList<MessageConversation> rows;
    for (const RecentComposeThread &thread : loadedThreads())
        rows.append(MessageConversation { thread, std::nullopt });
    const QStringList texts { QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("ann") };
    qsizetype at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConversationSearchPolicy::filtered(rows, texts[at]));
        at = (at + 1) % texts.size();
    }
}

// The reload that follows the store's first publication at start-up, with 2,000 staged drafts:
// the pane has drawn its cached first page already, from before the drafts were loaded; the
// unsent drafts are grouped, merged with the cached rows, and the rows drawn and installed (a
// row of its own for each of the 400 conversations with drafts). A new pane each round, made
// outside the timing, so no drafts' row is drawn already.
void ReloadWithStagedDrafts(benchmark::State &state)
{
    const DraftList &staged = stagedDrafts();
    const QList<RecentComposeThread> cache = firstThreads(MessagesPaneModel::kPageSize);
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<Pane>(cache);
        pane->pane->reloadConversations();
        pane->drafts = staged;
        state.ResumeTiming();
        pane->pane->reloadConversations();
        state.PauseTiming();
        if (pane->pane->listModel().rowCountValue() <= cache.size())
            state.SkipWithError("the drafts' rows were not installed");
        state.counters["rows"] = double(pane->pane->listModel().rowCountValue());
        pane.reset();
        state.ResumeTiming();
    }
    state.counters["drafts"] = double(staged.size());
}

// The floor of that reload: the bare copy of the 2,000 drafts into a list of their own, as a
// grouping of them makes.
void BareStagedDraftsCopy(benchmark::State &state)
{
    const DraftList &staged = stagedDrafts();
    for (auto _ : state) {
        QList<Draft> copy;
        copy.reserve(staged.size());
        for (const Draft &draft : staged)
            copy.append(draft);
        benchmark::DoNotOptimize(copy.constData());
    }
}

qint64 heapInUse()
{
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

// The heap held by 5,000 loaded conversations (the cache, the installed and displayed rows, the
// model's rows), beside the bare records alone.
void LoadedListMemory(benchmark::State &state)
{
    const QList<RecentComposeThread> &source = loadedThreads();
    qint64 bare = 0;
    qint64 loaded = 0;
    for (auto _ : state) {
        const qint64 start = heapInUse();
        {
            // A deep copy: the records as they arrive from the readers.
            QList<RecentComposeThread> records;
            for (const RecentComposeThread &thread : source) {
                RecentComposeThread copy = thread;
                copy.id = QString(thread.id.constData(), thread.id.size());
                copy.handle = QString(thread.handle.constData(), thread.handle.size());
                copy.title = QString(thread.title.constData(), thread.title.size());
                copy.lastMessagePreview
                    = QString(thread.lastMessagePreview.constData(), thread.lastMessagePreview.size());
                records.append(copy);
            }
            bare = heapInUse() - start;
            Pane pane(records);
            records.clear();
            records.squeeze();
            pane.pane->reloadConversations();
            loaded = heapInUse() - start;
        }
    }
    state.counters["bare_MB"] = double(bare) / 1e6;
    state.counters["loaded_MB"] = double(loaded) / 1e6;
    state.counters["over_bare_MB"] = double(loaded - bare) / 1e6;
    state.counters["budget_over_bare_MB"] = 30;
}

} // namespace

BENCHMARK(EmptyPaneFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedFirstPaint)->Arg(120)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BareFirstPageRead)->Unit(benchmark::kMillisecond);
BENCHMARK(UncachedFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(PageInstall)->Unit(benchmark::kMillisecond);
BENCHMARK(PageInstallMergedOnWorker)->Unit(benchmark::kMillisecond);
BENCHMARK(BareMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchKeystrokePartlyMatching)->Unit(benchmark::kMillisecond);
BENCHMARK(BareSearchFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadWithStagedDrafts)->Unit(benchmark::kMillisecond);
BENCHMARK(BareStagedDraftsCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadedListMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::switchOnGuiThreadCheck();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
