#include "ShellTestApp.h"

#include "shell/StartupProbe.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zarvo {
namespace {

TEST(StartupProbe, TheMeterKeepsTheLongestGapCountedFromItsStart)
{
    struct Case {
        const char *name;
        std::vector<qint64> turns;
        qint64 longest;
        int overLimit;
        std::vector<StartupProbe::Stretch> where;
    };
    const Case cases[] = {
        { "no turn yet", {}, 0, 0, {} },
        // Everything before the loop first turned is one stretch.
        { "work before the first turn", { 1180, 1181, 1182 }, 180, 1, { { 0, 180 } } },
        { "a stretch in the middle", { 1001, 1002, 1090, 1091 }, 88, 1, { { 2, 88 } } },
        { "exactly the limit is not over it", { 1050, 1100 }, 50, 0, {} },
        { "one past the limit", { 1051 }, 51, 1, { { 0, 51 } } },
        { "two long stretches in order", { 1060, 1061, 1200 }, 139, 2, { { 0, 60 }, { 61, 139 } } },
    };
    for (const Case &c : cases) {
        StartupProbe::StretchMeter meter;
        meter.startedAt = 1000;
        for (const qint64 t : c.turns)
            meter.turn(t);
        EXPECT_EQ(meter.longest, c.longest) << c.name;
        EXPECT_EQ(meter.overLimit, c.overLimit) << c.name;
        EXPECT_EQ(meter.overLimitStretches, c.where) << c.name;
    }
}

TEST(StartupProbe, TheMeterSplitsProcessorTimeByStretch)
{
    // A stretch that waited for the processor is long in time and short in processor time.
    StartupProbe::StretchMeter meter;
    meter.startedAt = 1000;
    meter.cpuStartedAt = 40;
    meter.turn(1120, 70); // 120 ms, 30 of them on the processor
    meter.turn(1121, 71);
    meter.turn(1200, 150); // 79 ms, all on the processor
    EXPECT_EQ(meter.longest, 120);
    EXPECT_EQ(meter.longestCpu, 79);
    const std::vector<StartupProbe::Stretch> expected { { 0, 120, 30 }, { 121, 79, 79 } };
    EXPECT_EQ(meter.overLimitStretches, expected);
}

TEST(StartupProbe, QuietOnlyOverAWholeWindowOfLittleProcessorTimeAndNoLongGap)
{
    using Sample = StartupProbe::QuietWatch::Sample;
    struct Case {
        const char *name;
        std::vector<Sample> samples;
        bool quiet;
    };
    // Samples of { at, process processor time, longest GUI gap since the sample before }; the
    // window is 1000 ms, the share 5 % (50 ms of processor time in the window), the gap 50 ms.
    const Case cases[] = {
        { "no sample", {}, false },
        { "not a whole window yet", { { 0, 0, 0 }, { 500, 0, 0 }, { 999, 0, 0 } }, false },
        { "a whole idle window", { { 0, 0, 0 }, { 500, 10, 1 }, { 1000, 20, 1 } }, true },
        { "exactly the share", { { 0, 100, 0 }, { 1000, 150, 1 } }, true },
        { "just over the share", { { 0, 100, 0 }, { 1000, 151, 1 } }, false },
        // A worker reading drafts while the GUI thread idles.
        { "busy in the window", { { 0, 0, 0 }, { 500, 400, 1 }, { 1000, 420, 1 } }, false },
        { "busy only before the window", { { 0, 0, 0 }, { 500, 400, 1 }, { 1500, 420, 1 } }, true },
        { "a long GUI stretch in the window", { { 0, 0, 0 }, { 500, 0, 80 }, { 1000, 0, 1 } }, false },
        // The gap reported with the window's first sample ended when the window began.
        { "a long GUI stretch before the window", { { 0, 0, 80 }, { 1000, 0, 1 } }, true },
        { "exactly the gap limit", { { 0, 0, 0 }, { 1000, 0, 50 } }, true },
    };
    for (const Case &c : cases) {
        StartupProbe::QuietWatch watch;
        for (const Sample &sample : c.samples)
            watch.sample(sample, 1000);
        EXPECT_EQ(watch.quietFor(1000), c.quiet) << c.name;
    }
}

TEST(StartupProbe, TheTickIsLighterOnlyWhileALaunchWaitsToBeQuiet)
{
    struct Case {
        const char *name;
        qint64 sinceFirstFrameMs;
        int settleMs;
        bool settlingWhenQuiet;
        int intervalMs;
    };
    const Case cases[] = {
        { "a fixed settle, at its end", 3000, 3000, false, StartupProbe::kTickMs },
        { "a fixed settle, long after", 60000, 3000, false, StartupProbe::kTickMs },
        { "quiet settle, within the fixed settle", 2999, 3000, true, StartupProbe::kTickMs },
        { "quiet settle, once the fixed settle passed", 3000, 3000, true, StartupProbe::kQuietTickMs },
        { "quiet settle without a fixed one", 0, 0, true, StartupProbe::kQuietTickMs },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            StartupProbe::tickIntervalMs(c.sinceFirstFrameMs, c.settleMs, c.settlingWhenQuiet), c.intervalMs)
            << c.name;
    // A stretch over the gap limit still spans several ticks.
    EXPECT_LT(StartupProbe::kQuietTickMs * 2, StartupProbe::QuietWatch().gapLimit);
}

TEST(StartupProbe, TheQuietWatchKeepsOnlyWhatItsWindowNeeds)
{
    StartupProbe::QuietWatch watch;
    for (qint64 at = 0; at <= 10000; at += 100)
        watch.sample({ at, at < 5000 ? at : 5000, 1 }, 1000);
    // The sample a whole window before the last one, and those after it.
    ASSERT_EQ(watch.samples.size(), 11u);
    EXPECT_EQ(watch.samples.front().atMs, 9000);
    EXPECT_TRUE(watch.quietFor(1000));
}

TEST(StartupProbe, ReportsTheFirstFrameOfItsWindowAndTheResidentMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.json"));
    const qint64 startedAt = StartupProbe::monotonicNow();
    StartupProbe probe(path, 0, startedAt);
    QSignalSpy reported(&probe, &StartupProbe::reported);
    probe.mark(QStringLiteral("window made"));
    QQuickWindow window;
    window.resize(200, 100);
    probe.watchFirstFrame(&window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return reported.count() == 1; }));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(file.readAll().toStdString());
    EXPECT_EQ(json["probe_started_at_ms"].get<qint64>(), startedAt);
    EXPECT_GE(json["first_frame_at_ms"].get<qint64>(), startedAt);
    EXPECT_EQ(json["first_frame_after_probe_ms"].get<qint64>(),
        json["first_frame_at_ms"].get<qint64>() - startedAt);
    EXPECT_GE(json["longest_gui_stretch_ms"].get<qint64>(), 0);
    EXPECT_GT(json["resident_kb"].get<qint64>(), 0);
    ASSERT_EQ(json["steps"].size(), 1u);
    EXPECT_EQ(json["steps"][0]["step"], "window made");
    EXPECT_GE(json["steps"][0]["at_ms"].get<qint64>(), 0);
    EXPECT_LE(json["steps"][0]["at_ms"].get<qint64>(), json["first_frame_after_probe_ms"].get<qint64>());
    EXPECT_TRUE(json["long_gui_stretches"].is_array());
    EXPECT_GE(json["longest_gui_stretch_cpu_ms"].get<qint64>(), 0);
}

TEST(StartupProbe, AFrameDrawnBeforeTheWindowIsReadyDoesNotCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.json"));
    StartupProbe probe(path, 0, StartupProbe::monotonicNow());
    QSignalSpy reported(&probe, &StartupProbe::reported);
    QQuickWindow window;
    window.resize(200, 100);
    int asked = 0;
    qint64 readyAt = -1;
    probe.watchFirstFrame(&window, [&] {
        if (++asked == 1) {
            // Not built yet: the next frame is the first that counts.
            QTimer::singleShot(0, &window, [&window] { window.update(); });
            return false;
        }
        readyAt = StartupProbe::monotonicNow();
        return true;
    });
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return reported.count() == 1; }));
    EXPECT_EQ(asked, 2);
    EXPECT_GE(probe.report().firstFrameAtMs, readyAt);
}

// Settling when quiet: the report waits for the work the launch was told to wait for, and comes
// once the process has been quiet for the window after it.
TEST(StartupProbe, SettlesWhenQuietOnlyOnceWhatItWaitsForIsFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.json"));
    StartupProbe probe(path, 0, StartupProbe::monotonicNow());
    probe.settleWhenQuiet(200, 60000);
    probe.waitFor(QStringLiteral("drafts read"));
    QSignalSpy reported(&probe, &StartupProbe::reported);
    QQuickWindow window;
    window.resize(200, 100);
    probe.watchFirstFrame(&window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return probe.report().firstFrameAtMs >= 0; }));
    // Still waiting (that the wait holds the report past quiet windows is shown at the limit, below).
    EXPECT_EQ(probe.waitingFor(), std::vector<QString> { QStringLiteral("drafts read") });
    EXPECT_EQ(reported.count(), 0);
    EXPECT_FALSE(QFile::exists(path));

    const qint64 finishedAt = StartupProbe::monotonicNow();
    probe.finished(QStringLiteral("drafts read"));
    ASSERT_TRUE(test::waitUntil([&] { return reported.count() == 1; }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto json = nlohmann::json::parse(file.readAll().toStdString());
    EXPECT_TRUE(json["settled_quietly"].get<bool>());
    EXPECT_EQ(json["quiet_ms"].get<qint64>(), 200);
    EXPECT_TRUE(json["still_waiting_for"].empty());
    EXPECT_GE(json["settled_after_first_frame_ms"].get<qint64>(), finishedAt - probe.report().firstFrameAtMs);
    ASSERT_EQ(json["steps"].size(), 1u);
    EXPECT_EQ(json["steps"][0]["step"], "drafts read");
    EXPECT_GT(json["resident_kb"].get<qint64>(), 0);
}

// Work that never finishes does not hold the report for ever: it comes at the limit, saying it
// was not quiet and what it still waited for.
TEST(StartupProbe, AtItsLimitReportsWhatItStillWaitedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.json"));
    StartupProbe probe(path, 0, StartupProbe::monotonicNow());
    probe.settleWhenQuiet(100, 400);
    probe.waitFor(QStringLiteral("drafts read"));
    probe.waitFor(QStringLiteral("drafts read"));
    probe.finished(QStringLiteral("something never waited for"));
    QSignalSpy reported(&probe, &StartupProbe::reported);
    QQuickWindow window;
    window.resize(200, 100);
    probe.watchFirstFrame(&window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return reported.count() == 1; }));
    EXPECT_FALSE(probe.report().settledQuietly);
    EXPECT_GE(probe.report().settledAfterFirstFrameMs, 400);
    EXPECT_EQ(probe.report().stillWaitingFor, std::vector<QString> { QStringLiteral("drafts read") });
    EXPECT_TRUE(probe.report().marks.empty());
}

} // namespace
} // namespace zarvo
