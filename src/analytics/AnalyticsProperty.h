#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// A property key of an analytics event, as recorded. Reserved keys are written by the client
// itself; a caller that supplies one has its capture dropped.
enum class AnalyticsProperty {
    analyticsSchemaVersion, // "analytics_schema_version"
    appPlatform, // "app_platform"
    appVersion, // "app_version"
    build, // "build"
    osVersion, // "os_version"
    processPersonProfile, // "$process_person_profile"
    feature, // "feature"
    transport, // "transport"
    source, // "source"
    result, // "result"
    experienceMode, // "experience_mode"
    cadence, // "cadence"
    scheduledDelayBucket, // "scheduled_delay_bucket"
    lab, // "lab"
    resultCountBucket, // "result_count_bucket"
    durationBucket, // "duration_bucket"
    errorCategory, // "error_category"
    action, // "action"
    includedCrashReports, // "included_crash_reports"
    includedLocalEvents, // "included_local_events"
    includedDaemonLogs, // "included_daemon_logs"
    timeToAhaBucket, // "time_to_aha_bucket"
    editMagnitude, // "edit_magnitude"
    insertID, // "$insert_id"
};

inline constexpr std::array<AnalyticsProperty, 24> kAllAnalyticsProperties {
    AnalyticsProperty::analyticsSchemaVersion,
    AnalyticsProperty::appPlatform,
    AnalyticsProperty::appVersion,
    AnalyticsProperty::build,
    AnalyticsProperty::osVersion,
    AnalyticsProperty::processPersonProfile,
    AnalyticsProperty::feature,
    AnalyticsProperty::transport,
    AnalyticsProperty::source,
    AnalyticsProperty::result,
    AnalyticsProperty::experienceMode,
    AnalyticsProperty::cadence,
    AnalyticsProperty::scheduledDelayBucket,
    AnalyticsProperty::lab,
    AnalyticsProperty::resultCountBucket,
    AnalyticsProperty::durationBucket,
    AnalyticsProperty::errorCategory,
    AnalyticsProperty::action,
    AnalyticsProperty::includedCrashReports,
    AnalyticsProperty::includedLocalEvents,
    AnalyticsProperty::includedDaemonLogs,
    AnalyticsProperty::timeToAhaBucket,
    AnalyticsProperty::editMagnitude,
    AnalyticsProperty::insertID,
};

[[nodiscard]] QString toString(AnalyticsProperty value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsProperty> analyticsPropertyFromString(const QString &raw);

} // namespace zarvo
