#include "shell/SchedulingPause.h"
#include "shell/StandInHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zarvo {
namespace {

// A failed open returns from this helper only; the calling test records the failure and goes on.
// The file closes as the helper ends, so the bytes are written out before the caller reads them
// back.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker is believed only as the generator writes it, in a folder that is not the real home.
TEST(StandInHome, OnlyTheGeneratorsMarkerInAFolderOtherThanTheRealHomeCounts)
{
    struct Case {
        const char *name;
        QByteArray marker; // empty: no marker file
        bool linkedMarker = false; // the marker is a symbolic link to a good one
        bool homeIsReal = false; // the storage home is the real home
        bool homeLinksToReal = false; // the storage home is a link to the real home
        bool expected;
    };
    const QByteArray good = R"({"generated_at":"2026-01-01T00:00:00Z","seed":1,"sends":"stand-ins"})";
    // Each row after the first departs from the good case in one respect, so a wrong result points
    // at the one condition that row names.
    const Case cases[] = {
        { "generator's marker", good, false, false, false, true },
        { "no marker", {}, false, false, false, false },
        { "marker of an older generator", R"({"seed":1})", false, false, false, false },
        { "other sends", R"({"sends":"real"})", false, false, false, false },
        { "not text", R"({"sends":true})", false, false, false, false },
        { "not an object", R"(["sends","stand-ins"])", false, false, false, false },
        { "not JSON", "sends: stand-ins", false, false, false, false },
        { "marker is a link", good, true, false, false, false },
        { "the real home itself", good, false, true, false, false },
        { "a link to the real home", good, false, false, true, false },
    };
    for (const Case &c : cases) {
        QTemporaryDir root;
        const QString real = root.filePath(QStringLiteral("real"));
        const QString demo = root.filePath(QStringLiteral("demo"));
        QDir().mkpath(real);
        QDir().mkpath(demo);
        QString home = c.homeIsReal ? real : demo;
        if (c.homeLinksToReal) {
            home = root.filePath(QStringLiteral("link"));
            ASSERT_TRUE(QFile::link(real, home));
        }
        // The link leads to the real home, so a marker placed there is also found through the
        // link. The row is then refused for where the home leads, not for lack of a marker.
        const QString markerIn = c.homeLinksToReal ? real : home;
        const QString marker = QDir(markerIn).filePath(QLatin1String(StandInHome::kMarkerFileName));
        // The link's target holds the good content, so the refusal must come from the marker being
        // a link.
        if (c.linkedMarker) {
            const QString elsewhere = root.filePath(QStringLiteral("elsewhere.json"));
            write(elsewhere, c.marker);
            ASSERT_TRUE(QFile::link(elsewhere, marker));
        } else if (!c.marker.isEmpty()) {
            write(marker, c.marker);
        }
        EXPECT_EQ(StandInHome::sendsAreStandIns(home, real), c.expected) << c.name;
    }
    EXPECT_FALSE(StandInHome::sendsAreStandIns(QString(), QStringLiteral("/nonexistent")));
}

TEST(SchedulingPause, SaysWhyWhileNothingScheduledRuns)
{
    // The third flag outranks the second: once it is set there is no notice, whatever the second
    // says. While it is clear and the first is set, the second chooses between the storage home
    // notice and the one about setup.
    EXPECT_EQ(SchedulingPause::notice(false, false, false), QString()) << "before the launch got that far";
    EXPECT_EQ(SchedulingPause::notice(true, true, false), SchedulingPause::kStorageHome);
    EXPECT_EQ(SchedulingPause::notice(true, false, false), SchedulingPause::kUntilSetup);
    EXPECT_EQ(SchedulingPause::notice(true, true, true), QString());
    EXPECT_EQ(SchedulingPause::notice(true, false, true), QString());
}

} // namespace
} // namespace zarvo
