/*
 * Checks the two texts that SettingsVersion derives from a set of build values: the build stamp,
 * through a table of cases, and the app version, with and without a short version.
 */
#include "settings/SettingsVersion.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

struct StampCase {
    const char *name;
    SettingsBuildValues values;
    QString stamp;
};

TEST(SettingsVersion, BuildStampPrefersTheCommitThenTheBuildNumber)
{
    // A null string and an empty one differ for the commit: null gives way to the build number
    // ("build 12"), while an empty commit still wins and leaves "build " with nothing after it.
    // For the time, null and empty both drop the separator.
    const std::vector<StampCase> cases {
        { "commit and time", { {}, QStringLiteral("4f2a9c1"), QStringLiteral("12"), QStringLiteral("2026-06-01 10:12") },
            QStringLiteral("build 4f2a9c1 \u00b7 2026-06-01 10:12") },
        { "commit only", { {}, QStringLiteral("4f2a9c1"), QStringLiteral("12"), {} }, QStringLiteral("build 4f2a9c1") },
        { "empty commit stays empty", { {}, QString(""), QStringLiteral("12"), {} }, QStringLiteral("build ") },
        { "build number without commit", { {}, {}, QStringLiteral("12"), {} }, QStringLiteral("build 12") },
        { "nothing at all", {}, QStringLiteral("build \u2014") },
        { "empty time adds nothing", { {}, QStringLiteral("abc"), {}, QString("") }, QStringLiteral("build abc") },
        { "time without identifier", { {}, {}, {}, QStringLiteral("2026-06-01") },
            QStringLiteral("build \u2014 \u00b7 2026-06-01") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsVersion::buildStamp(c.values), c.stamp) << c.name;
}

TEST(SettingsVersion, AppVersionFallsBackToDev)
{
    EXPECT_EQ(SettingsVersion::appVersion({}), QStringLiteral("dev"));
    SettingsBuildValues values;
    values.shortVersion = QStringLiteral("1.4.0");
    EXPECT_EQ(SettingsVersion::appVersion(values), QStringLiteral("1.4.0"));
}

} // namespace
} // namespace zarvo
