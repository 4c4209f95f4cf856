// The lab tools' panes, each opened by a click on its row of the console's rail, in the
// application on a demonstration home made by the generator, with every feature flag on and the
// stand-in engines the run command sets up. Per pane: the time from the click to the pane's first
// frame, to the first frame that shows a loading state or its content, and to the first that
// shows its real content (what it reads from the home); and the longest stretch in which the GUI
// thread did not return to its event loop from the click until that content showed (its
// processor time beside it), with the longest in the second after it. The floor is the console's
// placeholder pane opened the same way: the Texting Style row of an application made without the
// Texting Style controller, for which the console has no pane of its own.
//
// Every opening is a first showing. The console keeps each tool's model for the whole run, so a
// second showing in a process starts from what the first one loaded: each opening runs in a
// process of its own (this program, started again with --open-pane), on a home generated for it,
// launched and left to settle (ZARVO_BENCH_SETTLE_MS, 3 s) before the click. Texting Analytics
// runs its engine (the run command's stand-in) on a first showing in a fresh home;
// TextingAnalyticsCachedReport measures the second launch of its process, after a first in which
// the pane was opened and its report kept.
//
// ZARVO_BENCH_LAUNCHES (3) openings per pane. The figure of a benchmark is the time to the real
// content; its counters are means, but for the stretches (the longest of its launches). Each
// launch's figures are printed to stderr. One opening by hand, for a profiler:
//     bench_LabPaneBench --open-pane='tool("babysitter")' --report=/tmp/opening.json
#include "BenchStagedDrafts.h"
#include "DemoHomeApp.h"

#include "composition/ZarvoComponents.h"
#include "core/HeapPolicy.h"
#include "core/SqliteDatabase.h"
#include "shell/StartupProbe.h"
#include "support/FakeExecutables.h"
#include "support/ScopedEnv.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

// --- What each pane shows.

// The first item below `under` with this object name, in tree order.
QQuickItem *named(QQuickItem *under, const QString &name)
{
    if (!under)
        return nullptr;
    if (under->objectName() == name)
        return under;
    for (QQuickItem *child : under->childItems()) {
        if (QQuickItem *found = named(child, name))
            return found;
    }
    return nullptr;
}

// Whether an item below `under` whose object name starts with `prefix` is on show: visible with
// every item above it, and of some size.
bool shownWithPrefix(QQuickItem *under, const QString &prefix)
{
    if (!under || !under->isVisible())
        return false;
    if (under->objectName().startsWith(prefix) && under->width() > 0 && under->height() > 0)
        return true;
    const QList<QQuickItem *> children = under->childItems();
    return std::any_of(
        children.begin(), children.end(), [&](QQuickItem *child) { return shownWithPrefix(child, prefix); });
}

bool shown(QQuickItem *under, const char *name)
{
    QQuickItem *item = named(under, QString::fromLatin1(name));
    return item && item->isVisible() && item->width() > 0 && item->height() > 0;
}

// A property of the object the pane's root has under `holder` ("model", "controller").
QVariant heldProperty(QQuickItem *root, const char *holder, const char *name)
{
    auto *object = root ? root->property(holder).value<QObject *>() : nullptr;
    return object ? object->property(name) : QVariant();
}

QString rootState(QQuickItem *root, const char *name)
{
    return root ? root->property(name).toString() : QString();
}

using Look = bool (*)(QQuickItem *root);

// A pane of the rail: its row, the object name of its root item, and what it shows: a loading
// state, its real content, or a failure (none: the pane has no such state).
struct LabPane {
    const char *name;
    const char *railItem;
    const char *root;
    Look loading;
    Look content;
    Look failed;
};

const LabPane kFloor { "PlaceholderPaneFloor", "vadivozArire", "toolPlaceholderPane", nullptr,
    [](QQuickItem *root) { return shown(root, "toolPlaceholderTitle"); }, nullptr };

// In the rail's order. The content is the part that comes from the home: the rows read from the
// Messages database, the address book or the pane's own files, or the state the pane settles in
// once its reads are done.
const LabPane kPanes[] = {
    { "Automations", "automations", "automationsView", nullptr,
        [](QQuickItem *root) { return shown(root, "automationList") || shown(root, "emptyState"); },
        [](QQuickItem *root) { return shown(root, "storeError"); } },
    { "DontGhost", "tool(\"dontGhost\")", "dontGhostView",
        [](QQuickItem *root) { return shown(root, "dontGhostBusy"); },
        // The cached scan's cards, or the invitation to scan once the cache has been read.
        [](QQuickItem *root) {
            return !root->property("busy").toBool()
                && (shown(root, "dontGhostCards") || shown(root, "dontGhostEmptyTitle"));
        },
        nullptr },
    { "EQ", "tool(\"eq\")", "eqPane",
        [](QQuickItem *root) { return heldProperty(root, "model", "isBusy").toBool(); },
        [](QQuickItem *root) { return shownWithPrefix(root, QStringLiteral("eqPersonRow_")); }, nullptr },
    { "Birthdays", "tool(\"birthdays\")", "birthdayToolView",
        [](QQuickItem *root) { return shown(root, "birthdayLoadingRow"); },
        [](QQuickItem *root) { return shown(root, "birthdayLoadedList"); },
        [](QQuickItem *root) { return shown(root, "birthdayErrorCard"); } },
    { "KeepTabs", "tool(\"keepTabs\")", "keepTabsView",
        [](QQuickItem *root) { return shown(root, "recommendationsLoading"); },
        [](QQuickItem *root) {
            return heldProperty(root, "controller", "recommendState").toString() == "loaded";
        },
        [](QQuickItem *root) {
            return heldProperty(root, "controller", "recommendState").toString() == "failed";
        } },
    { "Recap", "tool(\"chatterfold\")", "chatterfoldToolView", nullptr,
        [](QQuickItem *root) {
            return shown(root, "chatterfoldGenerate") || shown(root, "chatterfoldStoryFace");
        },
        [](QQuickItem *root) { return shown(root, "chatterfoldFailureCard"); } },
    { "WorkPersonal", "tool(\"workPersonal\")", "workPersonalView", nullptr,
        [](QQuickItem *root) { return shownWithPrefix(root, QStringLiteral("contactRow_")); },
        [](QQuickItem *root) { return shown(root, "workPersonalFileNotice"); } },
    { "TextingAnalytics", "tool(\"textingAnalytics\")", "textingAnalyticsPane",
        [](QQuickItem *root) { return shown(root, "emptyState") || shown(root, "generatingState"); },
        [](QQuickItem *root) { return rootState(root, "state_") == "done" && shown(root, "reportView"); },
        [](QQuickItem *root) { return rootState(root, "state_") == "failed"; } },
    { "Babysitter", "tool(\"babysitter\")", "babysitterView", nullptr,
        [](QQuickItem *root) {
            return shown(root, "babysitterRoster")
                && (shown(root, "newRequestForm") || shown(root, "activeRequestPanel"));
        },
        nullptr },
    { "TextingStyle", "vadivozArire", "vadivozArireView",
        [](QQuickItem *root) { return root->property("isBusy").toBool(); },
        [](QQuickItem *root) {
            return shown(root, "missingKeyState") || shown(root, "readyToGenerateState")
                || shown(root, "completedVoiceSurface");
        },
        nullptr },
};

const LabPane *paneOfRow(const QString &railItem, bool floor)
{
    if (floor)
        return railItem == QLatin1String(kFloor.railItem) ? &kFloor : nullptr;
    for (const LabPane &pane : kPanes) {
        if (railItem == QLatin1String(pane.railItem))
            return &pane;
    }
    return nullptr;
}

// --- One opening, inside the process that runs the application.

// The application's own objects but for the Texting Style controller: its stand-in holds nothing,
// so the console has no pane for the Texting Style row and shows its placeholder there.
class WithoutTextingStylePane final : public ZarvoComponents {
public:
    std::unique_ptr<QObject> makeVadivozArire(QObject &usageLedger) override
    {
        return AppComponents::makeVadivozArire(usageLedger);
    }
};

qint64 now()
{
    return StartupProbe::monotonicNow();
}

// Watches the window's frames from the click on: the first in which the pane is on show, the
// first with a loading state or its content, the first with its content (or a failure); and the
// GUI thread's turns, as the start-up probe counts them.
class OpeningWatch : public QObject {
public:
    OpeningWatch(QQuickWindow *window, QQuickItem *detail, const LabPane &pane)
        : m_detail(detail)
        , m_pane(pane)
    {
        connect(window, &QQuickWindow::frameSwapped, this, &OpeningWatch::frameShown);
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, [this] { turn(); });
    }

    void clicked()
    {
        m_clickedAt = now();
        m_opening.startedAt = m_clickedAt;
        m_opening.cpuStartedAt = StartupProbe::threadCpuNow();
        m_tick.start();
    }

    // The content (or a failure) has been drawn, and the second after it has passed.
    [[nodiscard]] bool settled() const { return m_contentAt >= 0 && now() - m_contentAt >= kAfterMs; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QQuickItem *root() const { return m_root; }

    nlohmann::json report() const
    {
        const auto since = [this](qint64 at) { return at < 0 ? -1 : at - m_clickedAt; };
        nlohmann::json stretches = nlohmann::json::array();
        for (const StartupProbe::Stretch &stretch : m_opening.overLimitStretches)
            stretches.push_back(
                { { "from_ms", stretch.fromMs }, { "ms", stretch.lengthMs }, { "cpu_ms", stretch.cpuMs } });
        return {
            { "pane_frame_ms", since(m_paneAt) },
            { "first_state_ms", since(m_stateAt) },
            { "content_ms", since(m_contentAt) },
            { "loading_shown", m_loadingAt >= 0 },
            { "failed", m_failed },
            { "frames", m_frames },
            { "longest_gui_stretch_ms", m_opening.longest },
            { "longest_gui_cpu_ms", m_opening.longestCpu },
            { "gui_stretches_over_50_ms", m_opening.overLimit },
            { "long_gui_stretches", stretches },
            { "after_content_longest_ms", m_after.longest },
            { "after_content_longest_cpu_ms", m_after.longestCpu },
        };
    }

private:
    static constexpr qint64 kAfterMs = 1000;

    void turn()
    {
        const qint64 at = now();
        const qint64 cpu = StartupProbe::threadCpuNow();
        if (m_contentAt < 0) {
            m_opening.turn(at, cpu);
            return;
        }
        if (m_after.lastTurn < 0) {
            // The stretch in which the content was drawn belongs to the opening.
            m_opening.turn(at, cpu);
            m_after.startedAt = at;
            m_after.cpuStartedAt = cpu;
            m_after.lastTurn = at;
            m_after.lastCpu = cpu;
            return;
        }
        m_after.turn(at, cpu);
    }

    QQuickItem *paneOnShow() const
    {
        if (!m_detail || !m_detail->isVisible())
            return nullptr;
        if (!m_detail->property("key").toString().startsWith(
                QString::fromUtf8(m_pane.railItem) + QLatin1Char('|')))
            return nullptr;
        auto *item = qobject_cast<QQuickItem *>(m_detail->property("item").value<QObject *>());
        return item && item->isVisible() && item->objectName() == QLatin1String(m_pane.root) ? item : nullptr;
    }

    void frameShown()
    {
        if (m_clickedAt < 0 || m_contentAt >= 0)
            return;
        const qint64 at = now();
        ++m_frames;
        QQuickItem *root = paneOnShow();
        if (!root)
            return;
        m_root = root;
        if (m_paneAt < 0)
            m_paneAt = at;
        const bool loading = m_pane.loading && m_pane.loading(root);
        if (loading && m_loadingAt < 0)
            m_loadingAt = at;
        const bool content = m_pane.content(root);
        const bool failed = m_pane.failed && m_pane.failed(root);
        if ((loading || content || failed) && m_stateAt < 0)
            m_stateAt = at;
        if (content || failed) {
            m_failed = failed && !content;
            m_contentAt = at;
        }
    }

    QPointer<QQuickItem> m_detail;
    const LabPane &m_pane;
    QPointer<QQuickItem> m_root;
    QTimer m_tick;
    StartupProbe::StretchMeter m_opening;
    StartupProbe::StretchMeter m_after;
    qint64 m_clickedAt = -1;
    qint64 m_paneAt = -1;
    qint64 m_loadingAt = -1;
    qint64 m_stateAt = -1;
    qint64 m_contentAt = -1;
    bool m_failed = false;
    int m_frames = 0;
};

// Runs the event loop as the application's own does (QTest::qWait sleeps between its passes)
// until `done` holds, checked every few milliseconds, or `limitMs` have passed.
bool runEventLoopUntil(const std::function<bool()> &done, int limitMs)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done && done())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return !done || done();
}

bool writeReport(const QString &path, const nlohmann::json &report)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::fromStdString(report.dump(2) + "\n"));
    return file.commit();
}

// Launches the application on a fresh demonstration home, lets it settle, clicks the row and
// watches the pane come; the figures go to `reportPath` as JSON. Returns the process's status.
// `openedBefore`: the launch measured is the second of the process, after one in which the pane
// was opened and showed its content.
int openOnePane(const QString &railItem, const QString &reportPath, bool floor, bool openedBefore)
{
    const LabPane *pane = paneOfRow(railItem, floor);
    if (!pane) {
        std::fprintf(stderr, "no lab pane behind the rail row %s\n", qPrintable(railItem));
        return 2;
    }
    nlohmann::json report { { "rail_item", railItem.toStdString() }, { "pane", pane->name } };
    // No database is read on the GUI thread: such an open is counted and named.
    int guiThreadOpens = 0;
    SqliteDatabase::setGuiThreadOpenHandler([&guiThreadOpens](const QString &path) {
        if (guiThreadOpens++ == 0)
            std::fprintf(stderr, "database opened on the GUI thread: %s\n", qPrintable(path));
    });

    DemoHomeApp app;
    if (!app.ready() || !app.turnEveryFeatureFlagOn()) {
        std::fprintf(stderr, "the demonstration home could not be made\n");
        return 1;
    }
    // The stand-ins the run command sets up for a demonstration home: the birthday, analytics and
    // recap engines, and the WhatsApp service in the home's own folder.
    const QByteArray companion = QFile::encodeName(fakeCompanionPath());
    const QString bin = app.home() + QStringLiteral("/bin");
    QFile::link(fakeCompanionPath(), bin + QStringLiteral("/pelta-drafts-daemon"));
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const char *engine : { "ZARVO_BIRTHDAY_GENERATOR_PATH", "ZARVO_TEXTING_ANALYTICS_GENERATOR_PATH",
             "ZARVO_CHATTERFOLD_GENERATOR_PATH" })
        env.push_back(std::make_unique<ScopedEnv>(engine, companion.constData()));
    env.push_back(std::make_unique<ScopedEnv>("ZARVO_FAKE_COMPANION_CONFIG",
        QFile::encodeName(bin + QStringLiteral("/birthday-engine.json")).constData()));
    env.push_back(
        std::make_unique<ScopedEnv>("ZARVO_WHATSAPP_SERVICE_DIR", QFile::encodeName(bin).constData()));

    if (openedBefore) {
        // An earlier launch in which the pane was opened and showed its content: what it keeps in
        // the home (a cached report) is there for the launch measured.
        const bool shownBefore = app.launch() && app.openPane(railItem)
            && runEventLoopUntil(
                [&] {
                    QQuickItem *detail = app.find(QStringLiteral("consoleDetail"));
                    auto *root = detail
                        ? qobject_cast<QQuickItem *>(detail->property("item").value<QObject *>())
                        : nullptr;
                    return root && root->objectName() == QLatin1String(pane->root) && pane->content(root);
                },
                int(bench::envNumber("ZARVO_BENCH_PANE_LIMIT_MS", 60000)));
        if (!shownBefore) {
            std::fprintf(stderr, "the earlier launch did not show the pane's content\n");
            return 1;
        }
        app.stop();
        QThreadPool::globalInstance()->waitForDone(30000);
    }
    const qint64 launchedAt = now();
    if (!app.launch(floor ? std::make_shared<WithoutTextingStylePane>() : nullptr)) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    report["launch_ms"] = now() - launchedAt;
    runEventLoopUntil({}, int(bench::envNumber("ZARVO_BENCH_SETTLE_MS", 3000)));

    QQuickWindow *window = app.window();
    QQuickItem *detail = app.find(QStringLiteral("consoleDetail"));
    QQuickItem *row = app.settledRailRow(railItem);
    if (!window || !detail || !row) {
        std::fprintf(stderr, "the rail shows no row %s\n", qPrintable(railItem));
        return 1;
    }
    // The pointer comes to the row first, as a user's does, and the rail opens under it (after
    // its delay and its animation).
    QTest::mouseMove(window, app.settledCentreOf(row));
    runEventLoopUntil({}, 1000);
    const QPoint at = app.settledCentreOf(row);

    OpeningWatch watch(window, detail, *pane);
    const int limitMs = int(bench::envNumber("ZARVO_BENCH_PANE_LIMIT_MS", 60000));
    watch.clicked();
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    const bool settled = runEventLoopUntil([&watch] { return watch.settled(); }, limitMs);
    report.update(watch.report());
    report["gui_thread_database_opens"] = guiThreadOpens;
    if (!settled || watch.failed()) {
        const QStringList texts = DemoHomeApp::textsUnder(watch.root() ? watch.root() : detail);
        report["texts"] = texts.join(QStringLiteral(" | ")).left(2000).toStdString();
        std::fprintf(stderr, "%s: %s\n", pane->name,
            settled ? "the pane shows a failure" : "the pane's content did not come");
    }
    const bool written = writeReport(reportPath, report);
    app.stop();
    // Work still running (an engine a pane started) does not hold the process: the report is out.
    if (!QThreadPool::globalInstance()->waitForDone(10000))
        std::_Exit(written && settled ? 0 : 1);
    return written && settled ? 0 : 1;
}

// --- The benchmarks, in the process that starts the openings.

struct Opening {
    nlohmann::json report;
    std::string error;
};

Opening runOpening(const LabPane &pane, bool floor, bool openedBefore)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return { {}, "no temporary folder" };
    const QString reportPath = scratch.filePath(QStringLiteral("opening.json"));
    const QString logPath = scratch.filePath(QStringLiteral("opening.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings kept by the desktop (the console's lab order, the panes' own defaults) start
    // afresh with every launch, as the home does.
    for (const char *folder : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" }) {
        const QString path = scratch.filePath(QString::fromLatin1(folder).toLower());
        QDir().mkpath(path);
        env.insert(QString::fromLatin1(folder), path);
    }
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(logPath);
    QStringList arguments { QStringLiteral("--open-pane=") + QString::fromUtf8(pane.railItem),
        QStringLiteral("--report=") + reportPath };
    if (floor)
        arguments << QStringLiteral("--floor");
    if (openedBefore)
        arguments << QStringLiteral("--opened-before");
    process.start(QCoreApplication::applicationFilePath(), arguments);
    const bool finished = process.waitForFinished(240000);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    Opening out;
    QFile file(reportPath);
    if (file.open(QIODevice::ReadOnly))
        out.report = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!finished || process.exitCode() != 0 || !out.report.is_object()) {
        QFile log(logPath);
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll().right(2000) : QByteArray();
        out.error = std::string(finished ? "the opening failed" : "the opening did not end") + ": "
            + said.toStdString();
        if (out.report.is_object() && out.report.contains("texts"))
            out.error += " (the pane shows: " + out.report["texts"].get<std::string>() + ")";
    }
    return out;
}

double figure(const nlohmann::json &report, const char *key)
{
    return report.contains(key) && report[key].is_number() ? report[key].get<double>() : -1;
}

void OpenLabPane(benchmark::State &state, const LabPane *pane, bool floor, bool openedBefore)
{
    double paneFrame = 0;
    double firstState = 0;
    double loadingShown = 0;
    double stretch = 0;
    double stretchCpu = 0;
    double afterContent = 0;
    double guiOpens = 0;
    std::string launches;
    for (auto _ : state) {
        const Opening opening = runOpening(*pane, floor, openedBefore);
        if (!opening.error.empty()) {
            state.SkipWithError(opening.error.c_str());
            return;
        }
        const nlohmann::json &r = opening.report;
        state.SetIterationTime(figure(r, "content_ms") / 1000.0);
        paneFrame += figure(r, "pane_frame_ms");
        firstState += figure(r, "first_state_ms");
        loadingShown += r.value("loading_shown", false) ? 1 : 0;
        stretch = std::max(stretch, figure(r, "longest_gui_stretch_ms"));
        stretchCpu = std::max(stretchCpu, figure(r, "longest_gui_cpu_ms"));
        afterContent = std::max(afterContent, figure(r, "after_content_longest_ms"));
        guiOpens += figure(r, "gui_thread_database_opens");
        launches += (launches.empty() ? "" : "; ") + std::to_string(int(figure(r, "pane_frame_ms"))) + "/"
            + std::to_string(int(figure(r, "first_state_ms"))) + "/"
            + std::to_string(int(figure(r, "content_ms"))) + " (stretch "
            + std::to_string(int(figure(r, "longest_gui_stretch_ms"))) + ", cpu "
            + std::to_string(int(figure(r, "longest_gui_cpu_ms"))) + ")";
        if (r.contains("long_gui_stretches") && !r["long_gui_stretches"].empty())
            launches += " long " + r["long_gui_stretches"].dump();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["pane_frame_ms"] = paneFrame / n;
    state.counters["first_state_ms"] = firstState / n;
    // The share of the openings in which a loading state showed before the content.
    state.counters["loading_shown"] = loadingShown / n;
    state.counters["longest_gui_stretch_ms"] = stretch;
    state.counters["longest_gui_cpu_ms"] = stretchCpu;
    state.counters["after_content_stretch_ms"] = afterContent;
    state.counters["gui_db_opens"] = guiOpens;
    // Each opening: pane frame / loading state or content / content, in ms from the click.
    std::fprintf(stderr, "%s%s: %s\n", pane->name, openedBefore ? " (opened before)" : "", launches.c_str());
}

std::optional<QString> argumentValue(int argc, char **argv, const char *name)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return QString::fromUtf8(argv[i] + length + 1);
    }
    return std::nullopt;
}

bool hasArgument(int argc, char **argv, const char *name)
{
    return std::any_of(
        argv + 1, argv + argc, [name](const char *arg) { return std::strcmp(arg, name) == 0; });
}

} // namespace

int main(int argc, char **argv)
{
    if (const auto railItem = argumentValue(argc, argv, "--open-pane")) {
        // As the application's own main() starts.
        HeapPolicy::keepLargeBlocksOutOfTheHeap();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Zarvo"));
        const QString report = argumentValue(argc, argv, "--report").value_or(QStringLiteral("opening.json"));
        return openOnePane(*railItem, report, hasArgument(argc, argv, "--floor"),
            hasArgument(argc, argv, "--opened-before"));
    }

    QCoreApplication app(argc, argv);
    const auto launches = benchmark::IterationCount(bench::envNumber("ZARVO_BENCH_LAUNCHES", 3));
    const auto add = [launches](const std::string &name, const LabPane *pane, bool floor, bool openedBefore) {
        benchmark::RegisterBenchmark(name.c_str(), OpenLabPane, pane, floor, openedBefore)
            ->UseManualTime()
            ->Iterations(launches)
            ->Unit(benchmark::kMillisecond);
    };
    add(kFloor.name, &kFloor, true, false);
    for (const LabPane &pane : kPanes) {
        add(pane.name, &pane, false, false);
        // The report comes from the engine on a first showing; later launches show the one kept.
        if (std::strcmp(pane.name, "TextingAnalytics") == 0)
            add(std::string(pane.name) + "CachedReport", &pane, false, true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
