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

} // namespace
} // namespace zarvo
