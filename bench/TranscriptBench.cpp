// The transcript of the bench database's big chat (200,000 messages): the bubbles after a
// selection with and without the transcript cache, older pages while the reader scrolls up, and
// the memory of the chat after 6,000 messages, each beside its floor in the same run.
//
// The GUI-thread check is on: every read runs through the detail's loader on a worker thread,
// as in the application; an open on the GUI thread stops the run.
#include "BenchGuiThreadCheck.h"
#include "BenchMessagesDatabase.h"
#include "conversationdata/ConversationDataLoadersFactory.h"
#include "conversationdata/ConversationListLoader.h"
#include "conversations/TranscriptStableID.h"
#include "support/VirtualScheduler.h"
#include "transcript/MessageConversationDetail.h"
#include "viewstate/MessagesViewState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <benchmark/benchmark.h>
#include <future>
#include <malloc.h>
#include <memory>

using namespace zarvo;

namespace {

template <typename F> auto onWorker(F read)
{
    return std::async(std::launch::async, std::move(read)).get();
}

qint64 heapInUse()
{
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

const MessageConversation &bigChat()
{
    static const MessageConversation chat = [] {
        const bench::MessagesDatabaseFacts facts = bench::prepareMessagesDatabase();
        const QList<RecentComposeThread> threads = onWorker(
            [id = facts.bigChatID] { return ConversationListLoader::loadIMessageThreads({ id }); });
        if (threads.isEmpty())
            throw std::runtime_error("the big chat was not found");
        MessageConversation c;
        c.recent = threads.first();
        return c;
    }();
    return chat;
}

// A conversation detail as the application makes it, over the real loader; every read is
// counted. `state` holds the transcript cache (none: nothing is cached).
struct Detail {
    explicit Detail(MessagesViewState *state, VirtualScheduler &scheduler)
    {
        const ConversationDataLoaders loaders = makeConversationDataLoaders({});
        TranscriptServices s;
        s.scheduler = &scheduler;
        s.viewState = state;
        s.loadContext = [this, read = loaders.loadConsolidatedContext](
                            const RecentComposeThread &thread, int limit, std::optional<qint64> before) {
            reads.fetch_add(1);
            return read(thread, limit, before);
        };
        s.runner = [](BackgroundPriority, std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        };
        detail = std::make_unique<MessageConversationDetail>(bigChat(), WorkPersonalFilter::All, s);
    }

    // Runs the event loop until the condition holds.
    void waitFor(const std::function<bool()> &condition)
    {
        while (!condition()) {
            QEventLoop loop;
            QObject::connect(detail.get(), &MessageConversationDetail::stateChanged, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    std::atomic<int> reads { 0 };
    std::unique_ptr<MessageConversationDetail> detail;
};

struct Cache {
    Cache()
        : state(scheduler, makeConversationDataLoaders({}), dir.filePath(QStringLiteral("read.json")),
            [](BackgroundPriority, std::function<void()>) {})
    {
    }
    QTemporaryDir dir;
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    MessagesViewState state;
};

// The floor: the newest page of the big chat read by the loader alone, on a worker thread.
void BareNewestPage(benchmark::State &state)
{
    const ConversationDataLoaders loaders = makeConversationDataLoaders({});
    const RecentComposeThread thread = bigChat().recent;
    for (auto _ : state)
        benchmark::DoNotOptimize(onWorker([&] {
            return loaders.loadConsolidatedContext(thread, MessageConversationDetail::kNewestPage, std::nullopt);
        }));
}

// A selection without a cache: the detail made and loaded until its bubbles are there.
void SelectionToBubbles(benchmark::State &state)
{
    (void)bigChat();
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    int reads = 0;
    for (auto _ : state) {
        Detail d(nullptr, scheduler);
        d.detail->loadMessages(0, false);
        d.waitFor([&] { return !d.detail->messages().isEmpty(); });
        reads = d.reads.load();
    }
    state.counters["reads"] = reads;
    state.counters["budget_over_floor_ms"] = 100;
}

// A selection with the transcript cached (the chat shown a moment ago): bubbles before any read.
void CachedSelectionToBubbles(benchmark::State &state)
{
    Cache cache;
    {
        Detail warm(&cache.state, cache.scheduler);
        warm.detail->loadMessages(0, false);
        warm.waitFor([&] { return !warm.detail->messages().isEmpty(); });
    }
    int reads = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        Detail d(&cache.state, cache.scheduler);
        d.detail->loadMessages(0, false);
        shown = d.detail->messages().size();
        reads = d.reads.load();
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone(); // the background refresh of the entry
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (shown == 0)
        state.SkipWithError("the cached transcript was not shown at once");
    state.counters["reads_before_bubbles"] = reads;
    state.counters["budget_ms"] = 50;
}

// The floor of an older page: the loader's read of 120 messages 6,000 back, on a worker thread.
void BareOlderPage(benchmark::State &state)
{
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    Detail d(nullptr, scheduler);
    d.detail->loadMessages(0, false);
    d.waitFor([&] { return !d.detail->messages().isEmpty(); });
    for (int i = 0; i < 50; ++i) {
        d.detail->loadOlderMessages();
        d.waitFor([&] { return !d.detail->isLoadingOlderMessages(); });
    }
    const ConversationDataLoaders loaders = makeConversationDataLoaders({});
    const std::optional<qint64> cursor
        = MessageConversationDetail::paginationCursor(d.detail->messages().first(), Platform::IMessage);
    for (auto _ : state)
        benchmark::DoNotOptimize(onWorker([&] {
            return loaders.loadConsolidatedContext(bigChat().recent, MessageConversationDetail::kOlderPage, cursor);
        }));
}

// Scrolling up through 50 older pages, timed per page (read, merge and rows; the CPU column is
// the GUI thread's part), with whether each page kept its anchor row and that only the pages
// scrolled to were read.
void ScrollUpOlderPage(benchmark::State &state)
{
    (void)bigChat();
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    Detail d(nullptr, scheduler);
    d.detail->loadMessages(0, false);
    d.waitFor([&] { return !d.detail->messages().isEmpty(); });
    const int readsBefore = d.reads.load();
    int pages = 0;
    int anchored = 0;
    for (auto _ : state) {
        const QString first = transcriptStableID(d.detail->messages().first());
        QSignalSpy scrolls(d.detail.get(), &MessageConversationDetail::scrollRequested);
        d.detail->loadOlderMessages();
        d.waitFor([&] { return !d.detail->isLoadingOlderMessages(); });
        ++pages;
        for (const QList<QVariant> &scroll : scrolls)
            if (scroll.at(0).toString() == QLatin1String("anchor") && scroll.at(1).toString() == first)
                ++anchored;
    }
    state.counters["pages"] = pages;
    state.counters["reads"] = d.reads.load() - readsBefore;
    state.counters["anchored_pages"] = anchored;
    state.counters["messages"] = double(d.detail->messages().size());
    state.counters["frame_budget_ms"] = 16;
}

// An older page landing on a long transcript: 47 pages are loaded first (5,700 messages), then
// each iteration scrolls up one more page. The CPU column is the GUI thread's part of a page:
// the merge if it has to be redone there, the rows and the model's change.
void OlderPageInstall(benchmark::State &state)
{
    (void)bigChat();
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    Detail d(nullptr, scheduler);
    d.detail->loadMessages(0, false);
    d.waitFor([&] { return !d.detail->messages().isEmpty(); });
    for (int i = 0; i < 47; ++i) {
        d.detail->loadOlderMessages();
        d.waitFor([&] { return !d.detail->isLoadingOlderMessages(); });
    }
    const qsizetype before = d.detail->messages().size();
    for (auto _ : state) {
        d.detail->loadOlderMessages();
        d.waitFor([&] { return !d.detail->isLoadingOlderMessages(); });
    }
    state.counters["messages_before"] = double(before);
    state.counters["messages_after"] = double(d.detail->messages().size());
    state.counters["frame_budget_ms"] = 16;
}

// The memory of the big chat after 6,000 messages, beside the bare records of those messages.
void BigChatMemory(benchmark::State &state)
{
    (void)bigChat();
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    qint64 bare = 0;
    qint64 loaded = 0;
    qsizetype count = 0;
    for (auto _ : state) {
        const qint64 start = heapInUse();
        {
            Detail d(nullptr, scheduler);
            d.detail->loadMessages(0, false);
            d.waitFor([&] { return !d.detail->messages().isEmpty(); });
            while (d.detail->messages().size() < 6000 && !d.detail->hasLoadedAllAvailableHistory()) {
                d.detail->loadOlderMessages();
                d.waitFor([&] { return !d.detail->isLoadingOlderMessages(); });
            }
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            loaded = heapInUse() - start;
            count = d.detail->messages().size();
            // The bare records: a deep copy of the same messages alone.
            const qint64 beforeCopy = heapInUse();
            QList<ContextMessage> records;
            for (const ContextMessage &m : d.detail->messages()) {
                ContextMessage copy = m;
                if (m.body)
                    copy.body = QString(m.body->constData(), m.body->size());
                records.append(copy);
            }
            bare = heapInUse() - beforeCopy;
        }
    }
    state.counters["messages"] = double(count);
    state.counters["bare_MB"] = double(bare) / 1e6;
    state.counters["loaded_MB"] = double(loaded) / 1e6;
    state.counters["over_bare_MB"] = double(loaded - bare) / 1e6;
    state.counters["budget_over_bare_MB"] = 40;
}

} // namespace

BENCHMARK(BareNewestPage)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionToBubbles)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedSelectionToBubbles)->Unit(benchmark::kMillisecond);
BENCHMARK(BareOlderPage)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollUpOlderPage)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(OlderPageInstall)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BigChatMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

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
