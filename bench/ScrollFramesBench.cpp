// Frames while scrolling the Messages pane, drawn in a window: the conversation list over 5,000
// conversations of the bench database (all loaded, and paged in from the first page as the
// reader goes down), and the big chat's transcript scrolled up through its older pages, each
// beside a static list of the same rows drawn with the same delegates (no model, no paging).
//
// One iteration is one frame: the view is moved by one step, then the event loop runs until the
// window has swapped that frame. The figures are the GUI thread's time per frame, wall and this
// thread's CPU time (reads run on worker threads and show only in the wall time), at p50, p99 and
// worst, and the live delegates against the rows in sight.
//
// The same on the home the size of a long real history (BenchLargeHome, as made: 1,000,000
// messages in 5,300 chats and a WhatsApp cache of 200,000 messages in 400 threads, WhatsApp on):
// the list from its first page scrolled down through every page, and its chat of about 200,000
// messages scrolled up, each beside the static list of the same rows. Those benchmarks' names
// begin with LargeHome; they skip when the home is missing.
//
// Runs on the offscreen platform with the software scene graph (render loop on the GUI thread,
// so a frame's polish, sync and drawing are all in its time). The GUI-thread check is on: a
// database open on the GUI thread stops the run.
#include "BenchGuiThreadCheck.h"
#include "BenchLargeHome.h"
#include "BenchMessagesDatabase.h"
#include "conversationdata/ConversationDataLoadersFactory.h"
#include "conversationdata/ConversationListLoader.h"
#include "conversations/ConversationPagingPolicy.h"
#include "conversations/MessageConversation.h"
#include "core/AppStoragePaths.h"
#include "design/TranscriptVariants.h"
#include "design/ViewHarness.h"
#include "messagespane/ConversationListModel.h"
#include "messagespane/MessagesPaneModel.h"
#include "support/VirtualScheduler.h"
#include "transcript/MessageConversationDetail.h"
#include "viewstate/MessagesViewState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <utility>
#include <vector>

using namespace zarvo;

namespace {

constexpr int kConversations = 5000;
constexpr qreal kListStep = 48; // about one row a frame: 2,900 points a second at 60 frames
constexpr qreal kTranscriptStep = 60;
constexpr int kBigChatMessages = 6000;

template <typename F> auto onWorker(F read)
{
    return std::async(std::launch::async, std::move(read)).get();
}

qint64 threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

BackgroundRunner threadPool()
{
    return [](BackgroundPriority, std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
}

// The GUI thread's time of each frame: from the step that moves the view to the swap of the
// frame that shows it.
class FrameTimes {
public:
    explicit FrameTimes(QQuickWindow &window)
        : m_window(window)
    {
    }

    // Moves the view by `step` and waits for the frame; returns its wall time in seconds.
    double frame(const std::function<void()> &step)
    {
        bool swapped = false;
        const auto connection = QObject::connect(&m_window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
        QElapsedTimer wall;
        wall.start();
        const qint64 cpu = threadCpuNs();
        step();
        m_window.update();
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const qint64 wallNs = wall.nsecsElapsed();
        m_cpuNs.push_back(threadCpuNs() - cpu);
        m_wallNs.push_back(wallNs);
        QObject::disconnect(connection);
        return double(wallNs) / 1e9;
    }

    void report(benchmark::State &state) const
    {
        const auto quantile = [](std::vector<qint64> v, double q) {
            if (v.empty())
                return 0.0;
            std::sort(v.begin(), v.end());
            const size_t at = size_t(std::ceil(q * double(v.size()))) - 1;
            return double(v.at(std::min(at, v.size() - 1))) / 1e6;
        };
        state.counters["frames"] = double(m_wallNs.size());
        state.counters["p50_ms"] = quantile(m_wallNs, 0.50);
        state.counters["p99_ms"] = quantile(m_wallNs, 0.99);
        state.counters["worst_ms"] = quantile(m_wallNs, 1.0);
        state.counters["cpu_p50_ms"] = quantile(m_cpuNs, 0.50);
        state.counters["cpu_p99_ms"] = quantile(m_cpuNs, 0.99);
        state.counters["budget_p99_ms"] = 16;
    }

private:
    QQuickWindow &m_window;
    std::vector<qint64> m_wallNs;
    std::vector<qint64> m_cpuNs;
};

// Delegates alive in a list (shown or pooled for reuse) against those in sight, the most seen.
struct DelegateCount {
    double alive = 0;
    double inSight = 0;

    void sample(QQuickItem *list, const QString &name)
    {
        int live = 0;
        int shown = 0;
        for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (item->objectName() != name)
                continue;
            ++live;
            const qreal top = item->mapToItem(list, QPointF(0, 0)).y();
            if (item->isVisible() && top + item->height() > 0 && top < list->height())
                ++shown;
        }
        if (live > alive) {
            alive = live;
            inSight = shown;
        }
    }
    void report(benchmark::State &state) const
    {
        state.counters["delegates_alive"] = alive;
        state.counters["delegates_in_sight"] = inSight;
    }
};

// --- Where the rows come from.

// The generated bench database (its list read without WhatsApp, 5,000 rows of it) or the large
// home as made (every row of both databases, WhatsApp on).
enum class Home { Bench, Large };

// Points the storage home at `home`; false, with the benchmark skipped, when it cannot be had.
bool use(Home home, benchmark::State &state)
{
    if (home == Home::Bench) {
        qputenv(
            AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(bench::prepareMessagesDatabase().home));
        return true;
    }
    static const bool copied = bench::BenchLargeHome::prepare(bench::BenchLargeHome::Copy::AsMade);
    if (!copied) {
        state.SkipWithError("no large home (ZARVO_BENCH_LARGE_HOME)");
        return false;
    }
    qputenv(AppStoragePaths::kHomeOverrideVariable, QFile::encodeName(bench::BenchLargeHome::work()));
    return true;
}

bool whatsappOn(Home home)
{
    return home == Home::Large;
}

// --- The conversation list.

// Every row the pane's pages give, read page by page as the pane reads them.
const QList<RecentComposeThread> &allThreads(Home home)
{
    static std::map<Home, QList<RecentComposeThread>> read;
    const auto found = read.find(home);
    if (found != read.end())
        return found->second;
    const ConversationDataLoaders loaders = makeConversationDataLoaders({});
    const qsizetype cap = home == Home::Bench ? kConversations : std::numeric_limits<qsizetype>::max();
    return read[home] = onWorker([loaders, cap, whatsapp = whatsappOn(home)] {
        QList<RecentComposeThread> all;
        std::optional<QDateTime> cursor;
        for (;;) {
            const ConversationPage page = loaders.loadPage(cursor, MessagesPaneModel::kPageSize, whatsapp);
            all = ConversationPagingPolicy::appendingPage(page.page, all);
            cursor = ConversationPagingPolicy::nextCursor(all);
            if (!page.hasMore || !cursor || all.size() >= cap)
                break;
        }
        return all;
    });
}

const QList<RecentComposeThread> &benchThreads()
{
    return allThreads(Home::Bench);
}

// The pane as the application makes it over the real loaders; with `cache` its list is there
// before any read (all 5,000 rows), without one it starts from the first page.
struct Pane {
    explicit Pane(std::optional<QList<RecentComposeThread>> cache, bool whatsapp = false)
    {
        loaders = makeConversationDataLoaders({});
        state = std::make_unique<MessagesViewState>(
            scheduler, loaders, dir.filePath(QStringLiteral("read.json")), threadPool());
        if (cache)
            state->setRecentThreadsCache(
                RecentThreadsCache { *cache, QStringLiteral("bench"), whatsapp, scheduler.now() });
        MessagesPaneModel::Options options;
        options.viewState = state.get();
        options.scheduler = &scheduler;
        options.loaders = loaders;
        options.runner = threadPool();
        options.whatsappEnabled = [whatsapp] { return whatsapp; };
        options.drafts = [] { return DraftList(); };
        options.searchAllTime = [](bool, int) { return QList<RecentComposeThread>(); };
        pane = std::make_unique<MessagesPaneModel>(std::move(options));
    }

    QTemporaryDir dir;
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    ConversationDataLoaders loaders;
    std::unique_ptr<MessagesViewState> state;
    std::unique_ptr<MessagesPaneModel> pane;
};

void waitUntil(const std::function<bool()> &condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

std::unique_ptr<ViewHarness> showPane(MessagesPaneModel &model, benchmark::State &state)
{
    auto harness = std::make_unique<ViewHarness>();
    harness->view().engine()->rootContext()->setContextProperty(QStringLiteral("paneModel"), &model);
    harness->view().resize(1000, 760);
    QString error;
    if (!harness->loadInline(
            "import QtQuick\nimport Zarvo.MessagesPane\nMessagesPane { width: 1000; height: 760; model: paneModel }",
            &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    harness->show();
    return harness;
}

// Scrolls a list down a step a frame, back to the top (outside the timing) at its end.
void scrollListFrames(benchmark::State &state, QQuickWindow &window, QQuickItem *list, const QString &delegateName,
    const std::function<void()> &atEnd = {})
{
    FrameTimes frames(window);
    DelegateCount delegates;
    for (auto _ : state) {
        const qreal y = list->property("contentY").toReal();
        state.SetIterationTime(frames.frame([&] { list->setProperty("contentY", y + kListStep); }));
        state.PauseTiming();
        delegates.sample(list, delegateName);
        if (list->property("atYEnd").toBool()) {
            if (atEnd)
                atEnd();
            else
                list->setProperty("contentY", list->property("originY").toReal());
        }
        state.ResumeTiming();
    }
    frames.report(state);
    delegates.report(state);
}

// The pane's list with all 5,000 conversations installed, scrolled row by row.
void ConversationListFrames(benchmark::State &state)
{
    if (!use(Home::Bench, state))
        return;
    Pane pane(benchThreads());
    pane.pane->reloadConversations();
    waitUntil([&] { return pane.pane->listModel().rowCountValue() >= benchThreads().size(); });
    auto harness = showPane(*pane.pane, state);
    if (!harness)
        return;
    QQuickItem *list = harness->find(QStringLiteral("conversationList"));
    scrollListFrames(state, harness->view(), list, QStringLiteral("conversationRow"));
    state.counters["rows"] = double(pane.pane->listModel().rowCountValue());
    QThreadPool::globalInstance()->waitForDone();
}

// The floor: the same rows as one fixed list drawn with the same row delegate in a plain list.
void staticListFrames(benchmark::State &state, Home home)
{
    if (!use(home, state))
        return;
    Pane pane(allThreads(home), whatsappOn(home));
    pane.pane->reloadConversations();
    // Every row installed: the kept rows at once, then whatever the refresh of the first page
    // brings. A person's chats are folded into one row, so there may be fewer rows than threads.
    waitUntil([&] { return pane.pane->listModel().rowCountValue() > 0; });
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVariantList rows;
    const auto &model = pane.pane->listModel();
    const int rowRole = model.roleNames().key(QByteArrayLiteral("row"));
    for (int i = 0; i < model.rowCount(); ++i)
        rows.append(model.data(model.index(i), rowRole));
    ViewHarness harness;
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("fixedRows"), rows);
    harness.view().resize(1000, 760);
    QString error;
    if (!harness.loadInline(R"(
import QtQuick
import Zarvo.MessagesPane
Item {
    width: 1000; height: 760
    ListView {
        objectName: "fixedList"
        width: 320; height: parent.height
        clip: true
        reuseItems: true
        model: fixedRows
        delegate: ConversationRow {
            required property var modelData
            width: ListView.view.width
            rowData: modelData
        }
    }
})",
            &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    harness.show();
    scrollListFrames(state, harness.view(), harness.find(QStringLiteral("fixedList")), QStringLiteral("conversationRow"));
    state.counters["rows"] = double(rows.size());
    QThreadPool::globalInstance()->waitForDone();
}

void StaticConversationListFrames(benchmark::State &state)
{
    staticListFrames(state, Home::Bench);
}

void LargeHomeStaticListFrames(benchmark::State &state)
{
    staticListFrames(state, Home::Large);
}

// The pane from its first page: the reader scrolls down at a steady pace and the pages come in
// from the database as the shown rows near the end. A frame that finds the list at its end while
// a page is still being read is a stall.
void pagedListFrames(benchmark::State &state, Home home)
{
    if (!use(home, state))
        return;
    (void)allThreads(home);
    Pane pane(std::nullopt, whatsappOn(home));
    pane.pane->reloadConversations();
    waitUntil([&] { return pane.pane->listModel().rowCountValue() > 0; });
    auto harness = showPane(*pane.pane, state);
    if (!harness)
        return;
    QQuickItem *list = harness->find(QStringLiteral("conversationList"));
    int stalls = 0;
    int pages = 0;
    // When each page was asked for: the rows still below the screen then, and the frames until
    // it was installed.
    int frame = 0;
    int askedAt = -1;
    double rowsAhead = 0;
    double pageFrames = 0;
    const auto lastShownRow = [&] {
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 10),
            Q_ARG(qreal, list->property("contentY").toReal() + list->height() - 1));
        return index;
    };
    QObject::connect(pane.pane.get(), &MessagesPaneModel::pagingChanged, [&] {
        if (pane.pane->pageLoading() && askedAt < 0) {
            askedAt = frame;
            rowsAhead += double(pane.pane->listModel().rowCountValue() - 1 - lastShownRow());
        } else if (!pane.pane->pageLoading() && askedAt >= 0) {
            ++pages;
            pageFrames += double(frame - askedAt);
            askedAt = -1;
        }
    });
    bool done = false;
    FrameTimes frames(harness->view());
    DelegateCount delegates;
    for (auto _ : state) {
        if (done) {
            // Past the last row of the database: frames of the whole list at its end.
            state.SetIterationTime(frames.frame([] {}));
            continue;
        }
        const qreal y = list->property("contentY").toReal();
        state.SetIterationTime(frames.frame([&] { list->setProperty("contentY", y + kListStep); }));
        state.PauseTiming();
        ++frame;
        delegates.sample(list, QStringLiteral("conversationRow"));
        if (list->property("atYEnd").toBool() && pane.pane->pageLoading())
            ++stalls;
        done = !pane.pane->hasMorePages() && list->property("atYEnd").toBool();
        state.ResumeTiming();
    }
    frames.report(state);
    delegates.report(state);
    state.counters["pages"] = pages;
    state.counters["stall_frames"] = stalls;
    state.counters["rows_ahead_at_ask"] = pages > 0 ? rowsAhead / pages : 0;
    state.counters["frames_per_page"] = pages > 0 ? pageFrames / pages : 0;
    state.counters["rows"] = double(pane.pane->listModel().rowCountValue());
    state.counters["reached_the_end"] = done ? 1 : 0;
    QThreadPool::globalInstance()->waitForDone();
}

void PagedConversationListFrames(benchmark::State &state)
{
    pagedListFrames(state, Home::Bench);
}

void LargeHomeListPagesFrames(benchmark::State &state)
{
    pagedListFrames(state, Home::Large);
}

// --- The big chat.

// The row id of the chat with the most messages in the storage home's chat.db.
qint64 largestChat()
{
    const QByteArray path = QFile::encodeName(AppStoragePaths::messagesDatabasePath());
    return onWorker([path] {
        sqlite3 *db = nullptr;
        sqlite3_stmt *statement = nullptr;
        qint64 id = 0;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db,
                   "SELECT chat_id FROM chat_message_join GROUP BY chat_id ORDER BY count(*) DESC LIMIT 1", -1,
                   &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            id = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return id;
    });
}

// The big chat of the home in use: the bench database's, or the large home's largest.
const MessageConversation &bigChat(Home home)
{
    static std::map<Home, MessageConversation> found;
    if (const auto known = found.find(home); known != found.end())
        return known->second;
    const qint64 id = home == Home::Bench ? bench::prepareMessagesDatabase().bigChatID : largestChat();
    const QList<RecentComposeThread> threads
        = onWorker([id] { return ConversationListLoader::loadIMessageThreads({ id }); });
    if (threads.isEmpty())
        throw std::runtime_error("the big chat was not found");
    MessageConversation c;
    c.recent = threads.first();
    return found[home] = c;
}

std::unique_ptr<MessageConversationDetail> bigChatDetail(VirtualScheduler &scheduler, Home home)
{
    const ConversationDataLoaders loaders = makeConversationDataLoaders({});
    TranscriptServices s;
    s.scheduler = &scheduler;
    s.loadContext = loaders.loadConsolidatedContext;
    s.runner = threadPool();
    auto detail = std::make_unique<MessageConversationDetail>(bigChat(home), WorkPersonalFilter::All, s);
    detail->loadMessages(0, false);
    waitUntil([&] { return !detail->messages().isEmpty(); });
    return detail;
}

// The row across the middle of the list's viewport: its id and its top there; no id when none.
std::pair<QString, qreal> rowAcrossMiddle(QQuickItem *list)
{
    const qreal middle = list->height() / 2;
    for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (item->objectName() != QLatin1String("transcriptRow") || !item->isVisible())
            continue;
        const qreal top = item->mapToItem(list, QPointF(0, 0)).y();
        if (top <= middle && top + item->height() > middle)
            return { item->property("rowID").toString(), top };
    }
    return {};
}

// The top of the row with that id in the list's viewport, if it has a delegate.
std::optional<qreal> rowTop(QQuickItem *list, const QString &rowID)
{
    for (QQuickItem *item : list->property("contentItem").value<QQuickItem *>()->childItems())
        if (item->objectName() == QLatin1String("transcriptRow") && item->isVisible()
            && item->property("rowID").toString() == rowID)
            return item->mapToItem(list, QPointF(0, 0)).y();
    return std::nullopt;
}

// The transcript view opened at the bottom of the big chat and scrolled up a step a frame; the
// older pages are read as the history loader comes on screen, each keeping the row that stood
// first. Stops paging once 6,000 messages are loaded, then keeps scrolling over them. A frame
// in which the row across the viewport's middle did not move by the step (or lost its
// delegate) is a jump: the view skipped rows, or made the rows in sight again.
void bigChatScrollUpFrames(benchmark::State &state, Home home)
{
    if (!use(home, state))
        return;
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    auto detail = bigChatDetail(scheduler, home);
    ViewHarness harness;
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("transcriptDetail"), detail.get());
    harness.view().resize(680, 760);
    QString error;
    if (!harness.loadInline("import QtQuick\nimport Zarvo.Transcript\n"
                            "MessageConversationDetail { width: 680; height: 760; detail: transcriptDetail }",
            &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    harness.show();
    QQuickItem *list = harness.find(QStringLiteral("transcript"));
    waitUntil([&] { return !list->property("scrolling").toBool(); });
    // The history loader shows once the first snap to the bottom has settled, which the
    // transcript marks on its scheduler.
    scheduler.advance(1000);
    waitUntil([&] { return !list->property("scrolling").toBool() && detail->showsHistoryLoader(); });
    FrameTimes frames(harness.view());
    DelegateCount delegates;
    int stalls = 0;
    int pages = 0;
    int jumps = 0;
    qsizetype shown = detail->messages().size();
    for (auto _ : state) {
        state.PauseTiming();
        const auto [watched, watchedTop] = rowAcrossMiddle(list);
        state.ResumeTiming();
        const qreal y = list->property("contentY").toReal();
        state.SetIterationTime(frames.frame([&] { list->setProperty("contentY", y - kTranscriptStep); }));
        state.PauseTiming();
        if (!watched.isEmpty() && !list->property("atYBeginning").toBool()) {
            const std::optional<qreal> top = rowTop(list, watched);
            if (!top || std::abs(*top - watchedTop - kTranscriptStep) > 0.5)
                ++jumps;
        }
        delegates.sample(list, QStringLiteral("transcriptRow"));
        if (detail->messages().size() != shown) {
            shown = detail->messages().size();
            ++pages;
        }
        if (list->property("atYBeginning").toBool()) {
            if (detail->isLoadingOlderMessages())
                ++stalls;
            else if (shown >= kBigChatMessages || detail->hasLoadedAllAvailableHistory())
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
        }
        state.ResumeTiming();
    }
    frames.report(state);
    delegates.report(state);
    state.counters["pages"] = pages;
    state.counters["stall_frames"] = stalls;
    state.counters["jump_frames"] = jumps;
    state.counters["messages"] = double(detail->messages().size());
    QThreadPool::globalInstance()->waitForDone();
}

void BigChatScrollUpFrames(benchmark::State &state)
{
    bigChatScrollUpFrames(state, Home::Bench);
}

void LargeHomeLongChatScrollUpFrames(benchmark::State &state)
{
    bigChatScrollUpFrames(state, Home::Large);
}

// The floor: 6,000 messages of the big chat as one fixed list of the same transcript bubbles in
// a plain list, scrolled up the same way.
void staticBigChatFrames(benchmark::State &state, Home home)
{
    if (!use(home, state))
        return;
    VirtualScheduler scheduler { QDateTime::currentDateTimeUtc() };
    auto detail = bigChatDetail(scheduler, home);
    while (detail->messages().size() < kBigChatMessages && !detail->hasLoadedAllAvailableHistory()) {
        detail->loadOlderMessages();
        waitUntil([&] { return !detail->isLoadingOlderMessages(); });
    }
    QVariantList messages;
    for (const ContextMessage &m : detail->messages())
        messages.append(TranscriptVariants::toVariant(m));
    ViewHarness harness;
    harness.view().engine()->rootContext()->setContextProperty(QStringLiteral("fixedMessages"), messages);
    harness.view().resize(680, 760);
    QString error;
    if (!harness.loadInline(R"(
import QtQuick
import Zarvo.Design
Item {
    width: 680; height: 760
    ListView {
        objectName: "fixedList"
        anchors.fill: parent
        clip: true
        leftMargin: 28; rightMargin: 28
        cacheBuffer: Math.round(height / 4)
        model: fixedMessages
        delegate: Item {
            required property var modelData
            objectName: "transcriptRow"
            width: ListView.view.width - 56
            height: bubble.implicitHeight + 6
            ContextBubbleView {
                id: bubble
                width: parent.width
                message: modelData
                showTimestamp: true
            }
        }
    }
})",
            &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    harness.show();
    QQuickItem *list = harness.find(QStringLiteral("fixedList"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    FrameTimes frames(harness.view());
    DelegateCount delegates;
    for (auto _ : state) {
        const qreal y = list->property("contentY").toReal();
        state.SetIterationTime(frames.frame([&] { list->setProperty("contentY", y - kTranscriptStep); }));
        state.PauseTiming();
        delegates.sample(list, QStringLiteral("transcriptRow"));
        if (list->property("atYBeginning").toBool())
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
        state.ResumeTiming();
    }
    frames.report(state);
    delegates.report(state);
    state.counters["messages"] = double(messages.size());
}

void StaticBigChatFrames(benchmark::State &state)
{
    staticBigChatFrames(state, Home::Bench);
}

void LargeHomeStaticLongChatFrames(benchmark::State &state)
{
    staticBigChatFrames(state, Home::Large);
}

} // namespace

BENCHMARK(ConversationListFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(StaticConversationListFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(PagedConversationListFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(BigChatScrollUpFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(StaticBigChatFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
// Through every page of the large home's list: about 5,700 rows at about a row a frame.
BENCHMARK(LargeHomeListPagesFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7000);
BENCHMARK(LargeHomeStaticListFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(LargeHomeLongChatScrollUpFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3000);
BENCHMARK(LargeHomeStaticLongChatFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    bench::switchOnGuiThreadCheck();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
