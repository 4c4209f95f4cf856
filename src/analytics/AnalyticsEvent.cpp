/*
 * Translates analytics events to the names they are recorded under, and such names back to events.
 * The switch in toString holds the spellings, and the parser searches kAllAnalyticsEvents by
 * calling it. A new event therefore needs an enumerator, a case and an array entry to work in both
 * directions.
 */
#include "analytics/AnalyticsEvent.h"

namespace zarvo {

QString toString(AnalyticsEvent value)
{
    // Changing a literal changes the recorded name and also stops the parser from accepting the
    // old one, so text written earlier would no longer read back.
    switch (value) {
    case AnalyticsEvent::appLaunched:
        return QStringLiteral("app_launched");
    case AnalyticsEvent::appVersionSeen:
        return QStringLiteral("app_version_seen");
    case AnalyticsEvent::onboardingCompleted:
        return QStringLiteral("onboarding_completed");
    case AnalyticsEvent::transportEnabled:
        return QStringLiteral("transport_enabled");
    case AnalyticsEvent::setupWalkthroughCompleted:
        return QStringLiteral("setup_walkthrough_completed");
    case AnalyticsEvent::setupWalkthroughSkipped:
        return QStringLiteral("setup_walkthrough_skipped");
    case AnalyticsEvent::settingsOpened:
        return QStringLiteral("settings_opened");
    case AnalyticsEvent::telemetryEnabled:
        return QStringLiteral("telemetry_enabled");
    case AnalyticsEvent::telemetryDisabled:
        return QStringLiteral("telemetry_disabled");
    case AnalyticsEvent::featureViewed:
        return QStringLiteral("feature_viewed");
    case AnalyticsEvent::fdaGranted:
        return QStringLiteral("fda_granted");
    case AnalyticsEvent::mcpVerified:
        return QStringLiteral("mcp_verified");
    case AnalyticsEvent::firstAha:
        return QStringLiteral("first_aha");
    case AnalyticsEvent::draftStaged:
        return QStringLiteral("draft_staged");
    case AnalyticsEvent::draftSent:
        return QStringLiteral("draft_sent");
    case AnalyticsEvent::draftDiscarded:
        return QStringLiteral("draft_discarded");
    case AnalyticsEvent::scheduledMessageCreated:
        return QStringLiteral("scheduled_message_created");
    case AnalyticsEvent::labScanStarted:
        return QStringLiteral("lab_scan_started");
    case AnalyticsEvent::labScanCompleted:
        return QStringLiteral("lab_scan_completed");
    case AnalyticsEvent::labScanFailed:
        return QStringLiteral("lab_scan_failed");
    case AnalyticsEvent::chatterfoldPreviewInteraction:
        return QStringLiteral("chatterfold_preview_interaction");
    case AnalyticsEvent::diagnosticsExportCreated:
        return QStringLiteral("diagnostics_export_created");
    }
    // A null string stands for a value with no case. If such a value were listed in the array,
    // empty input would match it, since QString compares null and empty as equal.
    return {};
}

std::optional<AnalyticsEvent> analyticsEventFromString(const QString &raw)
{
    // The scan follows array order and stops at the first match: "draft_sent" is compared with
    // fourteen other names before it matches the fifteenth entry.
    for (const AnalyticsEvent value : kAllAnalyticsEvents) {
        if (toString(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace zarvo
