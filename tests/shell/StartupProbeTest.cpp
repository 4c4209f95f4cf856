#include "ShellTestApp.h"

#include "shell/StartupProbe.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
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
    };
    const Case cases[] = {
        { "no turn yet", {}, 0, 0 },
        // Everything before the loop first turned is one stretch.
        { "work before the first turn", { 1180, 1181, 1182 }, 180, 1 },
        { "a stretch in the middle", { 1001, 1002, 1090, 1091 }, 88, 1 },
        { "exactly the limit is not over it", { 1050, 1100 }, 50, 0 },
        { "one past the limit", { 1051 }, 51, 1 },
    };
    for (const Case &c : cases) {
        StartupProbe::StretchMeter meter;
        meter.startedAt = 1000;
        for (const qint64 t : c.turns)
            meter.turn(t);
        EXPECT_EQ(meter.longest, c.longest) << c.name;
        EXPECT_EQ(meter.overLimit, c.overLimit) << c.name;
    }
}

TEST(StartupProbe, ReportsTheFirstFrameOfItsWindowAndTheResidentMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.json"));
    const qint64 startedAt = StartupProbe::monotonicNow();
    StartupProbe probe(path, 0, startedAt);
    QSignalSpy reported(&probe, &StartupProbe::reported);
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
}

} // namespace
} // namespace zarvo
