/*
 * Drives the analytics dashboard end to end: QML items read a pane model, which asks a controller,
 * which answers from cached JSON files or by running a fake engine. The dashboard tests share one
 * fixture holding that chain, and most prepare cached files or an engine scenario before letting
 * the pane appear. Timers follow a virtual clock, so a test advances it past the debounce before a
 * changed setting becomes a request. Jobs run on real threads and frames are real, so results are
 * awaited with eventually, drain or QTRY_VERIFY. The last two tests load single QML components
 * without the fixture.
 */
#include "labs/precog/PrecogPanelModel.h"
#include "labs/textinganalytics/TextingAnalyticsController.h"
#include "labs/textinganalytics/TextingAnalyticsPaneModel.h"

#include "FakeAnalyticsEngine.h"
#include "GeneratedAnalyticsReport.h"

#include "analytics/AnalyticsClient.h"
#include "core/RelativeTimeTicker.h"
#include "core/PoolJob.h"
#include "design/Theme.h"
#include "design/ViewHarness.h"
#include "platform/FakeUrlOpener.h"

#include "support/Eventually.h"
#include "support/VirtualScheduler.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// Searches depth first over visual children, starting with the item itself, and returns the first
// match. A null item comes back as null, so a lookup made before the view has a root fails softly
// and can be retried.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Starts from the fake engine's standard report and replaces two sections, because insert
// overwrites an existing key. Two reports made from equal rows therefore carry equal numbers,
// which the selection test relies on.
QJsonObject trendReport(const QJsonArray &rows)
{
    QJsonObject report = test::FakeAnalyticsEngine::report();
    report.insert("activity_trend", QJsonObject { { "granularity", "week" }, { "rows", rows } });
    report.insert("hours", QJsonObject { { "buckets", QJsonArray { QJsonObject { { "hour", 22 }, { "sent", 4 } } } },
                               { "peak_hour", 22 } });
    return report;
}

// The first row's 10000 fixes the scale, so a small sentOfLast makes a tiny bar. The second row
// has index 1 and is the one drawn as trendBar1.
QJsonArray rows(int sentOfLast)
{
    return { QJsonObject { { "period", "2025-01-06" }, { "sent", 10000 } },
        QJsonObject { { "period", "2025-01-13" }, { "sent", sentOfLast }, { "received", 40 } } };
}

// The dashboard over a real controller and the fake engine in a temporary home, on virtual time.
struct DashboardFixture {
    // Members are destroyed in reverse order, and this order matters: the view goes before the
    // pane model it binds to, the pane before the controller it points at, and the thread pool,
    // whose destructor waits for its jobs, before the clock and the engine's home.
    test::FakeAnalyticsEngine engine;
    AnalyticsClient analytics { engine.home.mkdir("analytics") };
    VirtualScheduler scheduler { QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC) };
    RelativeTimeTicker ticker { scheduler };
    FakeUrlOpener opener;
    QStringList revealed;
    // Read through the captured fixture on each call, so a test can flip it after construction.
    bool fileManagerAnswers = true;
    // The controller's cache reads and engine runs, so a test can wait for them to end.
    QThreadPool workers;
    std::unique_ptr<TextingAnalyticsController> controller;
    std::unique_ptr<TextingAnalyticsPaneModel> pane;
    ViewHarness harness;

    DashboardFixture()
    {
        // Theme is shared by the whole process, so this setting outlives the fixture.
        Theme::instance()->setReduceMotion(true);
        TextingAnalyticsController::Dependencies deps;
        deps.resolveBinary = [this] { return std::optional<QString>(engine.path); };
        deps.analytics = &analytics;
        // Tests write their cached files after the fixture is built, so reading the cache is left
        // until the pane appears.
        deps.loadCacheAtStart = false;
        deps.runInBackground
            = [this](std::function<void()> job) { PoolJob::start(&workers, std::move(job)); };
        controller = std::make_unique<TextingAnalyticsController>(std::move(deps));
        TextingAnalyticsPaneModel::Dependencies paneDeps;
        paneDeps.controller = controller.get();
        paneDeps.scheduler = &scheduler;
        paneDeps.urlOpener = &opener;
        paneDeps.ticker = &ticker;
        paneDeps.showInFileManager = [this](const QString &path) {
            revealed << path;
            return fileManagerAnswers;
        };
        pane = std::make_unique<TextingAnalyticsPaneModel>(std::move(paneDeps));
        // Has to be set before load(), whose inline QML names paneModel. The context keeps a plain
        // pointer and doesn't own the pane.
        harness.view().rootContext()->setContextProperty("paneModel", pane.get());
    }
    QString cacheFolder() const { return engine.home.path() + "/Downloads/texting-analytics"; }
    void writeCached(const QString &stamp, const QJsonObject &report)
    {
        // Creates the missing parent folders too, since QFile won't. The name carries the settings
        // of the request a freshly made pane sends, and the stamp orders files of the same
        // request: a later stamp is the newer report. The file is closed, and so flushed, when it
        // goes out of scope here.
        QDir().mkpath(cacheFolder());
        QFile file(cacheFolder() + "/texting-analytics-past-year-names-all-single-" + stamp + ".json");
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(report).toJson());
    }
    bool load()
    {
        // A failed load is recorded with the QML error text but doesn't end the test by itself, so
        // callers wrap load() in ASSERT_TRUE. Showing the view counts as the pane's first
        // appearance, which starts the first request.
        QString error;
        const bool ok = harness.loadInline("import QtQuick\nimport Zarvo.TextingAnalytics\n"
                                           "TextingAnalyticsView { width: 1100; height: 1400; model: paneModel }",
            &error);
        EXPECT_TRUE(ok) << error.toStdString();
        harness.view().resize(1100, 1400);
        harness.show();
        return ok;
    }
    // Waits until the controller has nothing left to do: every job it started has ended and its
    // answer has reached the main thread (where it may start the next job).
    void drain()
    {
        do {
            // The limit is 30 seconds of real time, not virtual. A failed ASSERT returns from
            // drain() only; the calling test goes on.
            ASSERT_TRUE(workers.waitForDone(30000));
            // Answers are delivered here and may start another job, which is why the active count
            // is read after this call and not before it.
            QCoreApplication::processEvents();
        } while (workers.activeThreadCount() > 0);
    }
    QQuickItem *item(const QString &name) const { return findIn(harness.root(), name); }
    void click(QQuickItem *target)
    {
        // Guards the dereferences below; on null the click is skipped and a fatal failure
        // recorded, while the caller continues.
        ASSERT_TRUE(target);
        // The target's centre is mapped from its own coordinates to the scene's, which match the
        // window's, as mouseClick expects.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre.toPoint());
    }
};

TEST(TextingAnalyticsView, OpeningThePaneShowsTheCachedReportAtOnceWithoutRunningTheEngine)
{
    DashboardFixture f;
    f.writeCached("20250301-080000", trendReport(rows(1)));
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    EXPECT_TRUE(f.engine.runs().isEmpty());
    QTRY_VERIFY(f.item("reportView") && f.item("reportView")->isVisible());
    EXPECT_EQ(f.item("reportTitle")->property("text").toString(), "Past year");
    EXPECT_FALSE(f.item("emptyState")->isVisible());
    // A second appearance of the same pane asks for nothing.
    f.pane->appeared();
    // Well past the debounce of 350 ms, so a request wrongly scheduled by the second appearance
    // would have gone out by now.
    f.scheduler.advance(1000);
    EXPECT_TRUE(f.engine.runs().isEmpty());
}

// A cached report that answers a newer request shows at once while an unrelated run goes on, and
// Refresh stays off until that run ends.
TEST(TextingAnalyticsView, ACachedReportShowsWhileAnUnrelatedRunGoesOn)
{
    DashboardFixture f;
    // The first run goes on until the test lets it end.
    const QString release = f.engine.home.file("release-the-run");
    // The fake engine blocks until the named file exists, which keeps the controller busy for as
    // long as the test needs.
    f.engine.setScenario({ { "wait_for_file", release }, { "analytics_report", trendReport(rows(3)) } });
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(eventually([&] { return f.pane->generating(); }));
    EXPECT_EQ(f.pane->state(), "generating");
    // The name says all-time where the running request is for the past year, so this file can
    // answer only the newer request. It is opened directly, without creating the folder, so the
    // folder must exist by this point.
    QFile cached(f.cacheFolder() + "/texting-analytics-all-time-names-all-single-20250301-080000.json");
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(QJsonDocument(trendReport(rows(1))).toJson());
    // Closed explicitly because the object stays in scope: the bytes must be on disk before the
    // controller reads the file.
    cached.close();
    f.pane->setWindowKind("All time");
    f.scheduler.advance(TextingAnalyticsPaneModel::kRefreshDebounceMs);
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    // state() describes what is shown and generating() whether a run is going on, so "done" and
    // true can hold together.
    EXPECT_TRUE(f.pane->generating()) << "the first run is still going";
    QTRY_VERIFY(f.item("reportView") && f.item("reportView")->isVisible());
    EXPECT_FALSE(f.item("generatingState")->isVisible());
    QQuickItem *refresh = f.item("refreshButton");
    ASSERT_TRUE(refresh);
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(refresh->property("text").toString(), "Updating...");
    // Creating the file is enough to release the engine; it stays empty.
    QFile gate(release);
    ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    gate.close();
    ASSERT_TRUE(eventually([&] { return !f.pane->generating(); }, 20000));
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(f.pane->state(), "done");
    // Lets remaining jobs and their answers finish while the fixture is still whole.
    f.drain();
}

// A report left on screen says how long ago it was made, anew on the beat, while its panels stay
// as they were drawn.
TEST(TextingAnalyticsView, TheReportsAgeMovesWhileItsPanelsStay)
{
    DashboardFixture f;
    QJsonObject report = trendReport(rows(1));
    // 190 seconds is 3 minutes 10 seconds, shown as 3 minutes. After 30 more seconds the age is
    // 220 seconds, still 3 minutes; after another 30 it is 250 seconds, which shows as 4.
    report.insert("generated_at_ms", double(f.scheduler.now().addSecs(-190).toMSecsSinceEpoch()));
    f.writeCached("20250310-115650", report);
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    QQuickItem *generated = nullptr;
    QTRY_VERIFY((generated = f.item("reportGenerated")) != nullptr && generated->isVisible());
    EXPECT_EQ(generated->property("text").toString(), "Generated 3 minutes ago");
    QQuickItem *bar = nullptr;
    QTRY_VERIFY((bar = f.item("trendBar1")) != nullptr);
    // Attached once the report is on screen, so it counts only signals caused by the clock moving.
    QSignalSpy panels(f.pane.get(), &TextingAnalyticsPaneModel::reportChanged);

    f.scheduler.advance(30 * 1000);
    EXPECT_EQ(generated->property("text").toString(), "Generated 3 minutes ago");
    f.scheduler.advance(30 * 1000);
    EXPECT_EQ(generated->property("text").toString(), "Generated 4 minutes ago");
    EXPECT_TRUE(panels.isEmpty()) << "the report itself is not published again";
    // Compares pointers, not contents: the bar must be the same item, not an equal one drawn
    // again.
    EXPECT_EQ(f.item("trendBar1"), bar);
}

// A report coming to be shown is built between frames, the progress state standing in until it is
// whole; one that stops being shown while it is still being built is dropped, and the next one is
// built afresh.
TEST(TextingAnalyticsView, AReportIsBuiltBetweenFramesWithTheProgressStateShownMeanwhile)
{
    DashboardFixture f;
    ASSERT_TRUE(f.load());
    auto decoded = TextingAnalyticsReport::decode(QJsonDocument(trendReport(rows(1))).toJson());
    ASSERT_TRUE(decoded.report);
    const auto report = std::make_shared<const TextingAnalyticsReport>(std::move(*decoded.report));
    // Every call hands over the same shared report, so the second showing has to build again
    // although the data hasn't changed.
    const auto show = [&] {
        f.controller->preview(
            TextingAnalyticsController::State::done, report, f.cacheFolder() + "/report.json");
    };

    const auto reportShown = [&] { return f.item("reportView") && f.item("reportView")->isVisible(); };
    show();
    // No event has been processed since show(), so a report visible here could only have been
    // built synchronously.
    EXPECT_FALSE(reportShown()) << "built in one go";
    EXPECT_TRUE(f.item("generatingState")->isVisible());
    // Shown no more before it is whole, then again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reportShown());
    f.controller->preview(TextingAnalyticsController::State::generating);
    // Gives a build left over from the first showing a chance to surface; the check after it
    // proves that it was dropped.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reportShown());
    show();
    QTRY_VERIFY(reportShown());
    EXPECT_FALSE(f.item("generatingState")->isVisible());
    EXPECT_EQ(f.item("reportTitle")->property("text").toString(), "Past year");
    EXPECT_TRUE(f.item("trendBar1"));
}

// The visible, non-empty texts under an item.
void visibleTexts(QQuickItem *item, QStringList &out)
{
    // A hidden item ends the walk for its whole subtree, so texts below it are not collected.
    if (!item || !item->isVisible())
        return;
    // An item without a text property yields an empty string here and is passed over, though its
    // children are still visited.
    const QString text = item->property("text").toString();
    if (!text.isEmpty() && item->width() > 0)
        out << text;
    for (QQuickItem *child : item->childItems())
        visibleTexts(child, out);
}

// Appends without clearing the list and keeps descending below a match. Unlike visibleTexts, it
// also collects hidden items.
void detailCells(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName().startsWith("detail-"))
        out << item;
    for (QQuickItem *child : item->childItems())
        detailCells(child, out);
}

// Every detail panel of a report that has data for all of them draws that data under its title.
TEST(TextingAnalyticsView, EveryDetailPanelShowsItsDataUnderItsTitle)
{
    DashboardFixture f;
    // The generator uses another JSON type, so its report is dumped to text and parsed again as a
    // Qt object.
    const QJsonObject report
        = QJsonDocument::fromJson(QByteArray::fromStdString(test::generatedAnalyticsReport(1).dump())).object();
    f.writeCached("20250301-080000", report);
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    // Built between frames, then laid out.
    QTRY_VERIFY(
        f.item("reportView") && f.item("reportView")->isVisible() && f.item("reportView")->height() > 0);
    QList<QQuickItem *> cells;
    // QTRY_VERIFY evaluates its condition repeatedly. Without the clear, cells found in earlier
    // tries would be counted again and could reach 10 by repetition.
    QTRY_VERIFY((cells.clear(), detailCells(f.item("detailCharts"), cells), cells.size() >= 10));
    for (QQuickItem *cell : cells) {
        // Strips the prefix, so "detail-hours" becomes "hours".
        const QString id = cell->objectName().mid(QStringLiteral("detail-").size());
        if (id == "activityTrend" || id == "rhythm" || id == "hours")
            continue; // charts drawn by the kit's own panels, tested with their models
        QStringList texts;
        visibleTexts(cell, texts);
        // The title, and something of the report's beside it.
        EXPECT_GE(texts.size(), 2) << id.toStdString() << ": " << texts.join(" | ").toStdString();
    }
}

TEST(TextingAnalyticsView, TheTrendSelectionSurvivesAnEqualReportAndClearsOnNewRows)
{
    DashboardFixture f;
    f.writeCached("20250301-080000", trendReport(rows(1)));
    ASSERT_TRUE(f.load());
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    QQuickItem *bar = nullptr;
    // Waits for a width as well as the item, since the click below aims at the bar's centre and
    // needs it laid out.
    QTRY_VERIFY((bar = f.item("trendBar1")) != nullptr && bar->width() > 0);
    // The sent segment of 1 message against a scale of 10,000 keeps its 3-point minimum.
    QQuickItem *sent = findIn(bar, "trendSent");
    ASSERT_TRUE(sent);
    EXPECT_DOUBLE_EQ(sent->height(), 3);
    f.click(bar);
    QTRY_COMPARE(f.pane->trendPanelModel()->selectedIndex(), 1);
    QTRY_VERIFY(f.item("trendDetail")->isVisible());

    // Another file with the same numbers, newer: the panel keeps its selection.
    f.writeCached("20250302-080000", trendReport(rows(1)));
    // Watches the trend panel alone, from before the edits, so count() tells whether its items
    // were rebuilt.
    QSignalSpy rebuilt(f.pane->trendPanelModel(), &PrecogPanelModel::itemsChanged);
    // Off and on again ends at the same settings, yet each change schedules a request. The one
    // sent after the debounce finds the newer file.
    f.pane->setIncludeNames(false);
    f.pane->setIncludeNames(true);
    f.scheduler.advance(TextingAnalyticsPaneModel::kRefreshDebounceMs);
    // The state was already "done" before this request, so waiting for it alone would prove
    // nothing; draining makes sure that the answer has arrived.
    f.drain();
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(f.pane->trendPanelModel()->selectedIndex(), 1);

    // New rows clear it.
    f.writeCached("20250303-080000", trendReport(rows(2)));
    f.pane->setComparePrevious(true);
    f.pane->setComparePrevious(false);
    f.scheduler.advance(TextingAnalyticsPaneModel::kRefreshDebounceMs);
    // Waits for the rebuild itself, because the state may read "done" throughout.
    ASSERT_TRUE(eventually([&] { return rebuilt.count() == 1; }));
    EXPECT_EQ(f.pane->trendPanelModel()->selectedIndex(), -1);
    QTRY_VERIFY(!f.item("trendDetail")->isVisible());
}

TEST(TextingAnalyticsView, ABurstOfEditsMakesOneRequestAfterTheLastOne)
{
    DashboardFixture f;
    // load() isn't called here: the edits alone must cause the requests.
    f.engine.setScenario({ { "analytics_report", test::FakeAnalyticsEngine::report() } });
    f.pane->setThreadFilter("a");
    f.scheduler.advance(200);
    f.pane->setThreadFilter("ab");
    f.scheduler.advance(200);
    f.pane->setThreadFilter("abc");
    // The edits fall at 0, 200 and 400 ms, and each restarts the wait. The request is due at 400 +
    // 350 = 750 ms, so at 749 there must be none.
    f.scheduler.advance(349);
    // Lets a run started too early show itself, so the empty list below means something.
    f.drain();
    EXPECT_TRUE(f.engine.runs().isEmpty());
    f.scheduler.advance(1);
    ASSERT_TRUE(eventually([&] { return f.engine.runs().size() == 1; }));
    const QStringList argv = f.engine.runs().first();
    EXPECT_EQ(argv.mid(argv.indexOf("--thread-filter"), 2), (QStringList { "--thread-filter", "abc" }));

    // All time turns comparison off; the two changes make one request, without comparison.
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    // Comparison goes on first, so that choosing All time has something to turn off.
    f.pane->setComparePrevious(true);
    f.pane->setWindowKind("All time");
    EXPECT_FALSE(f.pane->comparePrevious());
    EXPECT_FALSE(f.pane->compareEnabled());
    EXPECT_EQ(f.pane->compareTooltip(), "All time cannot be compared to a previous period.");
    f.scheduler.advance(TextingAnalyticsPaneModel::kRefreshDebounceMs);
    ASSERT_TRUE(eventually([&] { return f.engine.runs().size() == 2; }));
    EXPECT_FALSE(f.engine.runs().last().contains("--compare-previous"));
    EXPECT_TRUE(f.engine.runs().last().contains("--all-time"));

    // Back to the past year asks for the first request again, which the cached report answers
    // without a run; custom days while the window is not custom ask for nothing.
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    // The filter is still "abc" and comparison stayed off, so the settings equal those of the
    // first request.
    f.pane->setWindowKind("Past year");
    f.scheduler.advance(TextingAnalyticsPaneModel::kRefreshDebounceMs);
    f.drain();
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    EXPECT_EQ(f.engine.runs().size(), 2);
    f.pane->setCustomStartDate(QDateTime(QDate(2025, 1, 1), QTime(9, 0)));
    f.scheduler.advance(1000);
    f.drain();
    EXPECT_EQ(f.engine.runs().size(), 2);
}

TEST(TextingAnalyticsView, ADatabaseFailureShowsItsTextWithoutASettingsButton)
{
    DashboardFixture f;
    f.engine.setScenario({ { "exit_code", 3 } });
    ASSERT_TRUE(f.load());
    // A real process has to start and exit, hence the longer limit of 20 seconds.
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "failed"; }, 20000));
    QTRY_VERIFY(f.item("failureState")->isVisible());
    EXPECT_TRUE(f.item("failureReason")->property("text").toString().contains("not readable by this account"));
    EXPECT_FALSE(f.item("failureSettingsButton")->isVisible());
}

TEST(TextingAnalyticsView, RevealJsonAsksTheFileManagerAndElseOpensTheFolder)
{
    DashboardFixture f;
    f.writeCached("20250301-080000", trendReport(rows(1)));
    // Without a loaded view nothing else reports the appearance, so the test does it to start the
    // cache read.
    f.pane->appeared();
    ASSERT_TRUE(eventually([&] { return f.pane->state() == "done"; }));
    f.pane->revealJson();
    ASSERT_EQ(f.revealed.size(), 1);
    EXPECT_TRUE(f.revealed.first().endsWith("-20250301-080000.json"));
    EXPECT_TRUE(f.opener.opened().isEmpty());
    // A refusal from the file manager makes the pane open the folder that holds the file.
    f.fileManagerAnswers = false;
    f.pane->revealJson();
    ASSERT_EQ(f.opener.opened().size(), 1);
    EXPECT_EQ(f.opener.opened().first().url, QUrl::fromLocalFile(f.cacheFolder()));
}

TEST(TextingAnalyticsView, TheSweepStandsStillUnderReduceMotion)
{
    ViewHarness harness;
    // Set before loading, so the component is created with motion already reduced.
    Theme::instance()->setReduceMotion(true);
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.Precog\nPrecogSweep { width: 200 }", &error))
        << error.toStdString();
    harness.show();
    QQuickItem *highlight = findIn(harness.root(), "sweepHighlight");
    ASSERT_TRUE(highlight);
    // The resting place is the middle: a highlight of 70 in a width of 200 leaves (200 - 70) / 2 =
    // 65 on each side.
    EXPECT_DOUBLE_EQ(highlight->x(), 65);
    EXPECT_DOUBLE_EQ(highlight->width(), 70);
    QObject *animation = harness.root()->findChild<QObject *>("sweepAnimation");
    ASSERT_TRUE(animation);
    EXPECT_FALSE(animation->property("running").toBool());
    EXPECT_DOUBLE_EQ(highlight->x(), 65);
}

// The inline QML counts both callbacks in properties of the root item. Both counters are checked
// after each input, so an action that fired the other callback as well would be noticed.
TEST(TextingAnalyticsView, ReturnOnTheIntroContinuesAndNotNowCancels)
{
    ViewHarness harness;
    QString error;
    ASSERT_TRUE(harness.loadInline("import QtQuick\nimport Zarvo.TextingAnalytics\n"
                                   "TextingAnalyticsIntroView { width: 640; height: 520; property int continued: 0;"
                                   " property int cancelled: 0;"
                                   " actions: ({ onContinue: () => continued++, onCancel: () => cancelled++ }) }",
        &error))
        << error.toStdString();
    harness.show();
    // Key events go to the item with active focus, so the view must hold it before Return is sent.
    harness.root()->forceActiveFocus();
    QTest::keyClick(&harness.view(), Qt::Key_Return);
    EXPECT_EQ(harness.root()->property("continued").toInt(), 1);
    EXPECT_EQ(harness.root()->property("cancelled").toInt(), 0);
    QQuickItem *cancel = findIn(harness.root(), "textingAnalyticsIntroCancel");
    ASSERT_TRUE(cancel);
    const QPointF centre = cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2));
    QTest::mouseClick(&harness.view(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(harness.root()->property("cancelled").toInt(), 1);
    EXPECT_EQ(harness.root()->property("continued").toInt(), 1);
}

} // namespace
} // namespace zarvo
