/*
 * Maps property keys to the exact texts used in recorded events, and back. The switch in toString
 * holds the texts; the reverse lookup walks kAllAnalyticsProperties and compares each key's text
 * with the input, so the two directions cannot disagree on spelling. A new key needs an
 * enumerator, a case here and an array entry: without the array entry it could be written but not
 * parsed.
 */
#include "analytics/AnalyticsProperty.h"

namespace zarvo {

QString toString(AnalyticsProperty value)
{
    // There is no default label, so compilers that warn about unhandled enumerators can report a
    // missing case.
    switch (value) {
    case AnalyticsProperty::analyticsSchemaVersion:
        return QStringLiteral("analytics_schema_version");
    case AnalyticsProperty::appPlatform:
        return QStringLiteral("app_platform");
    case AnalyticsProperty::appVersion:
        return QStringLiteral("app_version");
    case AnalyticsProperty::build:
        return QStringLiteral("build");
    case AnalyticsProperty::osVersion:
        return QStringLiteral("os_version");
    case AnalyticsProperty::processPersonProfile:
        return QStringLiteral("$process_person_profile");
    case AnalyticsProperty::feature:
        return QStringLiteral("feature");
    case AnalyticsProperty::transport:
        return QStringLiteral("transport");
    case AnalyticsProperty::source:
        return QStringLiteral("source");
    case AnalyticsProperty::result:
        return QStringLiteral("result");
    case AnalyticsProperty::experienceMode:
        return QStringLiteral("experience_mode");
    case AnalyticsProperty::cadence:
        return QStringLiteral("cadence");
    case AnalyticsProperty::scheduledDelayBucket:
        return QStringLiteral("scheduled_delay_bucket");
    case AnalyticsProperty::lab:
        return QStringLiteral("lab");
    case AnalyticsProperty::resultCountBucket:
        return QStringLiteral("result_count_bucket");
    case AnalyticsProperty::durationBucket:
        return QStringLiteral("duration_bucket");
    case AnalyticsProperty::errorCategory:
        return QStringLiteral("error_category");
    case AnalyticsProperty::action:
        return QStringLiteral("action");
    case AnalyticsProperty::includedCrashReports:
        return QStringLiteral("included_crash_reports");
    case AnalyticsProperty::includedLocalEvents:
        return QStringLiteral("included_local_events");
    case AnalyticsProperty::includedDaemonLogs:
        return QStringLiteral("included_daemon_logs");
    case AnalyticsProperty::timeToAhaBucket:
        return QStringLiteral("time_to_aha_bucket");
    case AnalyticsProperty::editMagnitude:
        return QStringLiteral("edit_magnitude");
    case AnalyticsProperty::insertID:
        return QStringLiteral("$insert_id");
    }
    // Reached only by a value that matches no enumerator, such as one made by a cast; the result
    // is a null string.
    return {};
}

std::optional<AnalyticsProperty> analyticsPropertyFromString(const QString &raw)
{
    // "$insert_id" is found at the last entry, while "insert_id" and "Feature" match nothing,
    // because the dollar sign and the case both count.
    for (const AnalyticsProperty value : kAllAnalyticsProperties) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace zarvo
