#pragma once

#include "analytics/AnalyticsEvent.h"
#include "analytics/AnalyticsVocabulary.h"

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zarvo {

// One event as it is queued and sent: {"event", "properties", "timestamp"}. The caller's
// accepted properties come first; the reserved ones are written over them.
namespace AnalyticsPayload {

struct AppInfo {
    QString appVersion; // "dev" when the build has none
    QString build; // the commit, else the build number, else "unknown"
    QString osVersion;

    // This build on this machine.
    [[nodiscard]] static AppInfo current();
};

inline constexpr const char *kPlatform = "linux";

// None when the capture breaks the vocabulary's rules; nothing is reported.
[[nodiscard]] std::optional<nlohmann::json> build(AnalyticsEvent event,
    const AnalyticsVocabulary::Properties &properties, const QString &distinctID, const QDateTime &now,
    const AppInfo &app);

} // namespace AnalyticsPayload
} // namespace zarvo
