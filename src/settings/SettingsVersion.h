#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The build values the version footer reads; each is none when the build carries no such value.
struct SettingsBuildValues {
    std::optional<QString> shortVersion; // the marketing version
    std::optional<QString> buildSha; // the commit; an empty text is a value of its own
    std::optional<QString> bundleVersion; // the build number
    std::optional<QString> buildTime;

    // What this build was configured with.
    static SettingsBuildValues current();
};

namespace SettingsVersion {

// The marketing version, or "dev" when the build has none.
[[nodiscard]] QString appVersion(const SettingsBuildValues &values);
// "build <commit or build number or —>", then " · <time>" when a build time is known.
[[nodiscard]] QString buildStamp(const SettingsBuildValues &values);
// The footer's last line.
[[nodiscard]] QString copyright();

} // namespace SettingsVersion

} // namespace zarvo
