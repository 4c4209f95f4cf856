/*
 * Runs the controller against a fake engine that plays a scripted scenario, with a temporary home
 * that holds the cache folder. A test first sets the scenario and any cached files, then builds
 * the controller and asks for a report with generate(), which goes to the engine, or
 * loadOrGenerate(), which looks in the cache first. Work goes on after both calls return, so the
 * tests wait on the controller's state before they read the report, the files on disk, the
 * argument lists the engine was given and the captured events. The clock is fixed, which makes the
 * names of new cache files predictable.
 */
#include "labs/textinganalytics/TextingAnalyticsController.h"

#include "FakeAnalyticsEngine.h"

#include "analytics/AnalyticsClient.h"
#include "platform/PlatformWording.h"

#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zarvo {
namespace {

using Kind = TextingAnalyticsWindow::Kind;
using State = TextingAnalyticsController::State;

// The order of the members matters. The analytics folder is made inside the engine's home, so the
// engine comes first, and the controller comes after both because it holds a pointer to the
// analytics client and lambdas that read this fixture. It is therefore destroyed before the things
// it uses. The lambdas capture `this`, so the fixture must stay where it was built.
struct ControllerFixture {
    test::FakeAnalyticsEngine engine;
    AnalyticsClient analytics { engine.home.mkdir("analytics") };
    // Given in local time, so the stamp in a file name reads 20250307-090503 whatever the time
    // zone of the machine.
    QDateTime clock { QDate(2025, 3, 7), QTime(9, 5, 3), Qt::LocalTime };
    std::unique_ptr<TextingAnalyticsController> controller;
    // Read once by make(), so a test that wants another limit sets it before that call.
    qint64 timeoutMs = TextingAnalyticsController::kEngineTimeoutMs;

    ControllerFixture() { analytics.setUserEnabled(true); }

    // The path is spelled out instead of taken from defaultCacheDirectory(), so a test that finds
    // its files here also shows that the controller chose this folder.
    QString cacheFolder() const { return engine.home.path() + "/Downloads/texting-analytics"; }

    // Call it after the scenario, the cached files and the time limit are in place. Calling it
    // again replaces the controller of the fixture. The cache is not loaded at the start unless
    // asked for, so a list of cached reports that fills up later is the result of a request.
    TextingAnalyticsController &make(bool loadAtStart = false)
    {
        TextingAnalyticsController::Dependencies deps;
        deps.resolveBinary = [this] { return std::optional<QString>(engine.path); };
        deps.now = [this] { return clock; };
        deps.analytics = &analytics;
        deps.loadCacheAtStart = loadAtStart;
        // With the usual limit `runEngine` stays as Dependencies leaves it, and the run goes the
        // controller's own way. Only a test with another limit puts in a runner, and that one
        // reports a timeout with the controller's own text, which the watchdog test compares.
        if (timeoutMs != TextingAnalyticsController::kEngineTimeoutMs) {
            // Copied by value, so a later change of `timeoutMs` does not reach a controller that
            // is already built.
            const qint64 limit = timeoutMs;
            deps.runEngine = [limit](const QString &program, const QStringList &arguments) {
                EngineRunner::Options options;
                options.timeoutMs = limit;
                options.discardStdout = true;
                options.timeoutMessage = QLatin1String(TextingAnalyticsController::kTimeoutText);
                return EngineRunner(QStringLiteral("Couldn't start the analytics engine: "), options)
                    .capture(program, arguments);
            };
        }
        controller = std::make_unique<TextingAnalyticsController>(std::move(deps));
        return *controller;
    }

    // Waits for the state to leave generating, which is not the same as the end of a run: a cached
    // report shown during a run makes the state done while isGenerating() is still true. It also
    // returns at once if no run has begun, so after loadOrGenerate() a test first waits for a sign
    // that the lookup is over.
    bool settled(int limitMs = 20000)
    {
        return eventually([this] { return controller->state() != State::generating; }, limitMs);
    }

    QList<AnalyticsEvent> events() const
    {
        QList<AnalyticsEvent> out;
        for (const auto &capture : analytics.captures())
            out << capture.event;
        return out;
    }
    // `index` counts the captures from 0 and must exist. In a test with one run, 0 is the started
    // event and 1 is its outcome. A property that is absent and one whose value is not a text both
    // give an empty string, so comparing with an empty string can't tell them apart.
    QString property(int index, AnalyticsProperty key) const
    {
        const auto captures = analytics.captures();
        const auto &properties = captures.at(index).properties;
        for (const auto &[name, value] : properties) {
            if (name == toString(key))
                return value.text() ? *value.text() : QString();
        }
        return {};
    }

    // Creates the folder if needed, so a controller used afterwards finds an existing one. The
    // ASSERT lines only leave this helper: the calling test is marked as failed but goes on.
    void writeCached(const QString &name, const QJsonObject &report, const QDateTime &modified)
    {
        QDir().mkpath(cacheFolder());
        QFile file(cacheFolder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(report).toJson());
        // The time is set on the open file, once its bytes are written.
        file.flush();
        // Bytes still in the buffer would be written by close() and move the modification time to
        // the present, which would upset the order that the tests set up through `modified`.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
    }

    // Hidden names are listed too, so a temporary file whose name begins with a dot shows up here.
    // A test that expects one name or none therefore also checks that no temporary file is left.
    QStringList visibleFiles() const
    {
        return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// The fields are the window, whether people are included, the thread filter and whether the
// previous period is compared. These values add no flag besides the window and a filter that isn't
// blank; false for people and true for the comparison would add --no-people and
// --compare-previous.
TextingAnalyticsRequest pastYear(const QString &filter = {})
{
    return { { Kind::pastYear }, true, filter, false };
}

TEST(TextingAnalyticsController, TheEngineIsGivenTheArgumentsOfEveryWindowAndFlag)
{
    const QDateTime day(QDate(2025, 3, 9), QTime(15, 0), Qt::LocalTime);
    // One day serves as both start and end. The expected milliseconds come from
    // normalizedDateBounds() itself, so the case checks that args() passes the bounds on, not how
    // they are worked out. The dereference below relies on both days being set.
    const auto custom = TextingAnalyticsWindow { Kind::custom, day, day };
    const auto bounds = *custom.normalizedDateBounds();
    // The less obvious rows: a custom window without a start falls back to 365 days, "  Book Club
    // \n" is trimmed to "Book Club", a filter of white space alone adds no flag, and "-rf" stays a
    // word of its own after --thread-filter. The lists are compared whole, so the order of the
    // flags counts as well.
    const struct {
        TextingAnalyticsRequest request;
        QStringList tail;
    } cases[] = {
        { { { Kind::lastMonth }, true, "", false }, { "--window-days", "30" } },
        { { { Kind::pastYear }, true, "", false }, { "--window-days", "365" } },
        { { { Kind::allTime }, true, "", false }, { "--all-time" } },
        { { custom, true, "", false },
            { "--since-ms", QString::number(bounds.sinceMs), "--until-ms", QString::number(bounds.untilMs) } },
        { { { Kind::custom, std::nullopt, day }, true, "", false }, { "--window-days", "365" } },
        { { { Kind::pastYear }, false, "  Book Club \n", true },
            { "--window-days", "365", "--no-people", "--thread-filter", "Book Club", "--compare-previous" } },
        { { { Kind::pastYear }, true, " \t ", false }, { "--window-days", "365" } },
        { { { Kind::pastYear }, true, "-rf", false }, { "--window-days", "365", "--thread-filter", "-rf" } },
    };
    for (const auto &c : cases) {
        const QStringList args = TextingAnalyticsController::args(c.request, "/tmp/out.json");
        EXPECT_EQ(args, (QStringList { "--analytics-out", "/tmp/out.json", "--json-only" } + c.tail));
    }
}

TEST(TextingAnalyticsController, ASuccessfulRunShowsItsReportKeepsItInTheCacheAndSendsTwoEvents)
{
    ControllerFixture f;
    f.engine.setScenario({ { "analytics_report", test::FakeAnalyticsEngine::report(42) } });
    auto &controller = f.make();
    controller.generate(pastYear("-rf"));
    // The state has changed by the time generate() returns. settled() relies on this, since it
    // would otherwise end before the run began.
    EXPECT_EQ(controller.state(), State::generating);
    ASSERT_TRUE(f.settled());
    ASSERT_EQ(controller.state(), State::done) << controller.failureReason().toStdString();
    EXPECT_EQ(controller.report()->totalSent, 42);
    // The name is built from the request and the clock: the window gives past-year, the filter
    // "-rf" gives rf, and 2025-03-07 09:05:03 gives 20250307-090503.
    const QString expected = f.cacheFolder() + "/texting-analytics-past-year-names-rf-single-20250307-090503.json";
    EXPECT_EQ(controller.reportPath(), expected);
    EXPECT_EQ(f.visibleFiles(), QStringList { QFileInfo(expected).fileName() });

    // The filter that begins with "-" reaches the engine as the filter's own word.
    ASSERT_EQ(f.engine.runs().size(), 1);
    // The list holds the arguments without the program, and the first one is --analytics-out, so
    // index 1 is the path the engine was told to write to.
    const QStringList argv = f.engine.runs().first();
    EXPECT_EQ(argv.mid(argv.indexOf("--thread-filter"), 2), (QStringList { "--thread-filter", "-rf" }));
    // The engine wrote to a hidden name beside the cache file.
    EXPECT_TRUE(QFileInfo(argv.at(1)).fileName().startsWith('.'));
    EXPECT_EQ(QFileInfo(argv.at(1)).absolutePath(), f.cacheFolder());

    EXPECT_EQ(f.events(), (QList<AnalyticsEvent> { AnalyticsEvent::labScanStarted, AnalyticsEvent::labScanCompleted }));
    EXPECT_EQ(f.property(0, AnalyticsProperty::lab), "texting_analytics");
    // 42 lies between 21 and 50, hence this bucket.
    EXPECT_EQ(f.property(1, AnalyticsProperty::resultCountBucket), "21_50");
    EXPECT_EQ(f.property(1, AnalyticsProperty::durationBucket), "lt_1s");
    // The list of cached reports may be filled after the state turns done, so it is waited for.
    ASSERT_TRUE(eventually([&] { return controller.cachedReports().size() == 1; }));
}

TEST(TextingAnalyticsController, TheCacheFolderIsPrivateWhenNewAndKeepsItsModeWhenItExists)
{
    {
        ControllerFixture f;
        f.engine.setScenario({ { "analytics_report", test::FakeAnalyticsEngine::report() } });
        f.make().generate(pastYear());
        ASSERT_TRUE(f.settled());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.cacheFolder()).constData(), &st), 0);
        // The mask drops the bits for the type of file and leaves the permissions: 0700 gives
        // access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
        ControllerFixture f;
        // The mode that mkpath() gives depends on the umask of the process, so it is set outright
        // to 0755, which differs from the 0700 of a new folder.
        QDir().mkpath(f.cacheFolder());
        ::chmod(QFile::encodeName(f.cacheFolder()).constData(), 0755);
        f.engine.setScenario({ { "analytics_report", test::FakeAnalyticsEngine::report() } });
        f.make().generate(pastYear());
        ASSERT_TRUE(f.settled());
        // A run that failed before it touched the folder would leave the mode alone too, so the
        // run has to succeed for the check below to mean anything.
        EXPECT_EQ(f.controller->state(), State::done);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.cacheFolder()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u);
    }
}

// Failed runs: the text shown, the flag, the event's category, and no file left behind.
TEST(TextingAnalyticsController, EveryFailedRunSaysWhyAndLeavesNoReportToReuse)
{
    const QString fda = PlatformWording::textingAnalyticsDatabaseUnreadable();
    // The exit code is what decides first. With code 0 the marker on standard error counts for
    // nothing, and the failure is about the report: absent, cut to 20 bytes or undecodable. With
    // another code even a readable report is refused; the marker anywhere in a line, or code 3 on
    // its own, means the database could not be read, and code 2 without output gives the general
    // text with its number.
    const struct {
        const char *name;
        QJsonObject scenario;
        QString reason; // empty: any text
        bool fdaMissing;
        QString category;
    } cases[] = {
        { "exit 0, nothing written", {}, {}, false, "unknown" },
        { "exit 0 with the marker", { { "stderr", QJsonArray { "chatdb_open_failed" } } }, {}, false, "unknown" },
        { "exit 1, marker in a longer line",
            { { "exit_code", 1 }, { "stderr", QJsonArray { "fatal: chatdb_open_failed: permission denied" } },
                { "analytics_report", test::FakeAnalyticsEngine::report() } },
            fda, true, "full_disk_access" },
        { "exit 2, silent, readable file written",
            { { "exit_code", 2 }, { "analytics_report", test::FakeAnalyticsEngine::report() } },
            "The analytics engine exited with an error (code 2).", false, "unknown" },
        { "exit 3", { { "exit_code", 3 } }, fda, true, "full_disk_access" },
        { "exit 0, partial file",
            { { "analytics_report", test::FakeAnalyticsEngine::report() }, { "analytics_report_bytes", 20 } }, {},
            false, "unknown" },
        { "exit 0, undecodable report",
            { { "analytics_report", QJsonObject { { "window_days", "thirty" } } } }, {}, false, "unknown" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.engine.setScenario(c.scenario);
        auto &controller = f.make();
        controller.generate(pastYear());
        ASSERT_TRUE(f.settled());
        // Made a string_view because `name` is a plain pointer, and == on two pointers would
        // compare addresses instead of characters.
        if (std::string_view(c.name) == "exit 0 with the marker") {
            // Standard error is looked at only after a failure: this is a missing report.
            EXPECT_FALSE(controller.failureReason().contains("Messages database"));
        }
        ASSERT_EQ(controller.state(), State::failed);
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(controller.failureReason(), c.reason);
        }
        EXPECT_FALSE(controller.failureReason().isEmpty());
        EXPECT_EQ(controller.fdaMissing(), c.fdaMissing);
        EXPECT_EQ(f.events(), (QList<AnalyticsEvent> { AnalyticsEvent::labScanStarted, AnalyticsEvent::labScanFailed }));
        EXPECT_EQ(f.property(1, AnalyticsProperty::errorCategory), c.category);
        EXPECT_TRUE(f.visibleFiles().isEmpty()) << f.visibleFiles().join(", ").toStdString();

        // The next request finds nothing to reuse and runs the engine again.
        f.analytics.clearCaptures();
        controller.loadOrGenerate(pastYear());
        // The second run is waited for before settled(), because the state is still failed from
        // the first run while the cache is searched, and settled() could return on that.
        ASSERT_TRUE(eventually([&] { return f.engine.runs().size() == 2; }));
        ASSERT_TRUE(f.settled());
    }
}

TEST(TextingAnalyticsController, AMissingEngineFailsAtOnceWithoutAnEvent)
{
    ControllerFixture f;
    TextingAnalyticsController::Dependencies deps;
    deps.resolveBinary = [] { return std::optional<QString>(); };
    deps.analytics = &f.analytics;
    deps.loadCacheAtStart = false;
    // Built by hand because make() supplies the path of the fake engine. It is declared after the
    // fixture, so it is gone before the analytics client it points to.
    TextingAnalyticsController controller(std::move(deps));
    controller.generate(pastYear());
    // No wait is needed: without a binary the failure is set before generate() returns.
    EXPECT_EQ(controller.state(), State::failed);
    EXPECT_EQ(controller.failureReason(), "The analytics engine isn't bundled in this build yet.");
    EXPECT_FALSE(controller.fdaMissing());
    EXPECT_TRUE(f.events().isEmpty());
}

TEST(TextingAnalyticsController, AFilterWithANulCharacterIsRefusedBeforeTheRun)
{
    ControllerFixture f;
    auto &controller = f.make();
    // Joined from pieces because a plain literal would end at the NUL. The words of a command line
    // end there as well, so an engine given this filter would see only "mom".
    controller.generate(pastYear(QString("mom") + QChar(u'\0') + "x"));
    EXPECT_EQ(controller.state(), State::failed);
    EXPECT_TRUE(f.engine.runs().isEmpty());
    EXPECT_TRUE(f.events().isEmpty());
}

TEST(TextingAnalyticsController, ASecondGenerateWhileGeneratingChangesNothing)
{
    ControllerFixture f;
    // The delay of 1500 ms keeps the first run going while the second request is made.
    f.engine.setScenario({ { "delay_ms", 1500 }, { "analytics_report", test::FakeAnalyticsEngine::report() } });
    auto &controller = f.make();
    controller.generate(pastYear());
    // Attached after the first generate(), so the change to generating is not counted.
    QSignalSpy changes(&controller, &TextingAnalyticsController::stateChanged);
    controller.generate({ { Kind::allTime }, true, "", false });
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.events(), QList<AnalyticsEvent> { AnalyticsEvent::labScanStarted });
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.engine.runs().size(), 1);
}

// A request's cached report that shows while a run goes on does not end the run: the state says
// what shows (done), while `generating` keeps Refresh off, a second run cannot start, and the
// newer request's report stays on screen when the run ends.
TEST(TextingAnalyticsController, ACachedReportShownDuringARunLetsNoSecondRunStart)
{
    ControllerFixture f;
    // The cached total of 7 and the engine's 11 tell the two reports apart in the checks below.
    f.writeCached("texting-analytics-all-time-names-all-single-20250301-080000.json",
        test::FakeAnalyticsEngine::report(7), QDateTime::currentDateTime().addDays(-3));
    f.engine.setScenario({ { "delay_ms", 1500 }, { "analytics_report", test::FakeAnalyticsEngine::report(11) } });
    auto &controller = f.make();
    controller.generate(pastYear());
    const TextingAnalyticsRequest allTime { { Kind::allTime }, true, "", false };
    controller.loadOrGenerate(allTime);
    // This done comes from the cache lookup; the run for the past year is still in its delay.
    ASSERT_TRUE(eventually([&] { return controller.state() == State::done; }));
    EXPECT_EQ(controller.report()->totalSent, 7);
    EXPECT_TRUE(controller.isGenerating());
    EXPECT_EQ(controller.property("state").toString(), "done") << "the screen shows the cached report";
    EXPECT_TRUE(controller.property("generating").toBool()) << "Refresh stays off";
    // Both calls must be turned away because a run is going on, even though the state already says
    // done.
    controller.generate(allTime);
    controller.generate(pastYear());

    // settled() would return at once here, since the state is done, so the end of the run is read
    // from isGenerating().
    ASSERT_TRUE(eventually([&] { return !controller.isGenerating(); }, 20000));
    EXPECT_EQ(f.engine.runs().size(), 1);
    EXPECT_EQ(controller.state(), State::done);
    EXPECT_EQ(controller.property("state").toString(), "done");
    EXPECT_EQ(controller.report()->totalSent, 7) << "the newer request's report stays";
    // The run's report is kept for its own request.
    EXPECT_TRUE(eventually([&] { return controller.cachedReports().size() == 2; }));
}

// A request without a cached report made during a run runs once that run ends, and its report
// is the one shown.
TEST(TextingAnalyticsController, ARequestMadeDuringARunRunsNext)
{
    ControllerFixture f;
    f.engine.setScenario({ { "delay_ms", 800 }, { "analytics_report", test::FakeAnalyticsEngine::report(11) } });
    auto &controller = f.make();
    controller.generate(pastYear());
    controller.loadOrGenerate(pastYear("mom"));
    // Waiting for the second start first means that the wait below cannot end on the first run.
    ASSERT_TRUE(eventually([&] { return f.engine.runs().size() == 2; }, 20000));
    ASSERT_TRUE(eventually([&] { return !controller.isGenerating(); }, 20000));
    EXPECT_EQ(controller.state(), State::done);
    EXPECT_TRUE(controller.reportPath().contains("-mom-")) << controller.reportPath().toStdString();
    ASSERT_EQ(f.engine.runs().size(), 2);
    EXPECT_TRUE(f.engine.runs().at(1).contains("mom"));
}

// Two runs in the same second write to temporary files of their own.
TEST(TextingAnalyticsController, EachRunHasATemporaryFileOfItsOwn)
{
    ControllerFixture f;
    f.engine.setScenario({ { "analytics_report", test::FakeAnalyticsEngine::report(11) } });
    auto &controller = f.make();
    // The clock stands still, so both runs get the stamp 20250307-090503 and the temporary names
    // must differ in some other part. The cache file has the same name both times, so the second
    // report takes the place of the first and one file remains.
    for (int i = 0; i < 2; ++i) {
        controller.generate(pastYear());
        ASSERT_TRUE(eventually([&] { return !controller.isGenerating(); }, 20000));
    }
    const QList<QStringList> runs = f.engine.runs();
    ASSERT_EQ(runs.size(), 2);
    const QString first = runs.at(0).at(runs.at(0).indexOf("--analytics-out") + 1);
    const QString second = runs.at(1).at(runs.at(1).indexOf("--analytics-out") + 1);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith('.'));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_EQ(controller.state(), State::done);
    EXPECT_EQ(f.visibleFiles(), QStringList { "texting-analytics-past-year-names-all-single-20250307-090503.json" });
}

TEST(TextingAnalyticsController, AHungEngineIsStoppedByTheWatchdog)
{
    ControllerFixture f;
    // Short enough for a test, and set before make(), which then puts in the runner with this
    // limit.
    f.timeoutMs = 800;
    // The engine also ignores the polite request to stop, so the run ends only if the runner goes
    // on to kill it.
    f.engine.setScenario({ { "run_until_killed", true }, { "ignore_sigterm", true } });
    auto &controller = f.make();
    controller.generate(pastYear());
    ASSERT_TRUE(f.settled(30000));
    EXPECT_EQ(controller.state(), State::failed);
    EXPECT_EQ(controller.failureReason(), "The analytics engine took too long and was stopped.");
    EXPECT_FALSE(controller.fdaMissing());
    EXPECT_EQ(f.property(1, AnalyticsProperty::errorCategory), "timeout");
    EXPECT_TRUE(f.visibleFiles().isEmpty());
}

TEST(TextingAnalyticsController, AMatchingCachedReportIsShownWithoutARunOrAnEventHoweverOld)
{
    ControllerFixture f;
    const QDateTime old(QDate(2024, 9, 1), QTime(8, 0), Qt::UTC);
    // Behind the filter mom the name goes on with single and the stamp. The next file has
    // mom-single-single, so a lookup that compared only the beginning of the name would take it
    // for a report of "mom".
    f.writeCached("texting-analytics-past-year-names-mom-single-20240901-080000.json",
        test::FakeAnalyticsEngine::report(7, "mom"), old);
    // Newer, but the report of the filter "mom single".
    f.writeCached("texting-analytics-past-year-names-mom-single-single-20250301-080000.json",
        test::FakeAnalyticsEngine::report(9, "mom single"), old.addDays(100));
    // Newer still and matching, but undecodable: the next one down is used.
    QFile broken(f.cacheFolder() + "/texting-analytics-past-year-names-mom-single-20250302-080000.json");
    // Its modification time is left at the present, which makes it the newest of the three.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"total_sent\": \"x\"}");
    broken.close();
    auto &controller = f.make();
    // The capital letter is deliberate: "Mom" finds the report stored under mom.
    controller.loadOrGenerate(pastYear("Mom"));
    ASSERT_TRUE(eventually([&] { return controller.state() == State::done; }));
    EXPECT_EQ(controller.report()->windowLabel, QString("mom"));
    EXPECT_TRUE(f.engine.runs().isEmpty());
    EXPECT_TRUE(f.events().isEmpty());

    // The filter "mom single" has its own report.
    controller.loadOrGenerate(pastYear("mom single"));
    // The state may still be done from the first lookup, so the wait looks for the other report's
    // total, and tests that there is a report before reading it.
    ASSERT_TRUE(eventually([&] { return controller.report() && controller.report()->totalSent == 9; }));
    EXPECT_TRUE(f.engine.runs().isEmpty());
}

TEST(TextingAnalyticsController, RefreshRunsTheEngineEvenWhenACachedReportMatches)
{
    ControllerFixture f;
    f.writeCached("texting-analytics-past-year-names-all-single-20240901-080000.json",
        test::FakeAnalyticsEngine::report(7), QDateTime::currentDateTime().addDays(-30));
    f.engine.setScenario({ { "analytics_report", test::FakeAnalyticsEngine::report(11) } });
    auto &controller = f.make();
    controller.generate(pastYear());
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(controller.report()->totalSent, 11);
    // The newest matching report is now the fresh one.
    // The cache lookup ends with a change of state: the reused report, or a run starting.
    QSignalSpy looked(&controller, &TextingAnalyticsController::stateChanged);
    controller.loadOrGenerate(pastYear());
    ASSERT_TRUE(eventually([&] { return !looked.isEmpty(); }));
    ASSERT_TRUE(eventually([&] { return controller.state() == State::done; }));
    // The file of the run is newer than the one dated 30 days back, so the lookup gives 11 and not
    // 7, and the count of runs stays at 1.
    EXPECT_EQ(controller.report()->totalSent, 11);
    EXPECT_EQ(f.engine.runs().size(), 1);
}

TEST(TextingAnalyticsController, TheCacheListsDecodableJsonFilesNewestFirstAndSkipsEverythingElse)
{
    ControllerFixture f;
    const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    // Written in the order 2, 3, 1, with names that sort as 1, 2, 3, so neither the order of
    // writing nor that of the names gives the expected 3, 2, 1. The ending .JSON counts in
    // capitals too.
    f.writeCached("b.json", test::FakeAnalyticsEngine::report(2), base.addDays(2));
    f.writeCached("c.JSON", test::FakeAnalyticsEngine::report(3), base.addDays(3));
    f.writeCached("a.json", test::FakeAnalyticsEngine::report(1), base.addDays(1));
    // This file and the next hold readable reports with the latest dates, so a 9 would head the
    // list if either were let in.
    f.writeCached(".hidden.json", test::FakeAnalyticsEngine::report(9), base.addDays(9));
    f.writeCached("notes.txt", test::FakeAnalyticsEngine::report(9), base.addDays(9));
    QDir().mkpath(f.cacheFolder() + "/folder.json");
    // Opening a pipe that has no writer can block for good, so the kind of file has to be checked
    // before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.cacheFolder() + "/pipe.json").constData(), 0600), 0);
    // A link that was followed would list the report of b.json twice.
    QFile::link(f.cacheFolder() + "/b.json", f.cacheFolder() + "/link.json");
    QFile bad(f.cacheFolder() + "/bad.json");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Valid JSON, but a list where a report has to be an object.
    bad.write("[]");
    bad.close();

    const auto reports = TextingAnalyticsController::readCache(f.cacheFolder());
    QList<qint64> sent;
    for (const auto &cached : reports)
        sent << cached.report->totalSent.value_or(-1);
    EXPECT_EQ(sent, (QList<qint64> { 3, 2, 1 }));
    EXPECT_TRUE(TextingAnalyticsController::readCache(f.cacheFolder() + "/missing").isEmpty());

    auto &controller = f.make(true);
    ASSERT_TRUE(eventually([&] { return controller.cachedReports().size() == 3; }));
}

TEST(TextingAnalyticsController, TheCacheFolderFollowsTheStorageHome)
{
    ControllerFixture f;
    // Set up after the fixture's own home, it becomes the storage home from here on, so the folder
    // has to be worked out at the time of the call.
    TempHome other;
    EXPECT_EQ(TextingAnalyticsController::defaultCacheDirectory(), other.path() + "/Downloads/texting-analytics");
}

} // namespace
} // namespace zarvo
