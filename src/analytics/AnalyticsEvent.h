#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// An event of the product analytics. The raw value is the event's name as recorded.
enum class AnalyticsEvent {
    appLaunched, // "app_launched"
    appVersionSeen, // "app_version_seen"
    onboardingCompleted, // "onboarding_completed"
    transportEnabled, // "transport_enabled"
    setupWalkthroughCompleted, // "setup_walkthrough_completed"
    setupWalkthroughSkipped, // "setup_walkthrough_skipped"
    settingsOpened, // "settings_opened"
    telemetryEnabled, // "telemetry_enabled"
    telemetryDisabled, // "telemetry_disabled"
    featureViewed, // "feature_viewed"
    fdaGranted, // "fda_granted"
    mcpVerified, // "mcp_verified"
    firstAha, // "first_aha"
    draftStaged, // "draft_staged"
    draftSent, // "draft_sent"
    draftDiscarded, // "draft_discarded"
    scheduledMessageCreated, // "scheduled_message_created"
    labScanStarted, // "lab_scan_started"
    labScanCompleted, // "lab_scan_completed"
    labScanFailed, // "lab_scan_failed"
    chatterfoldPreviewInteraction, // "chatterfold_preview_interaction"
    diagnosticsExportCreated, // "diagnostics_export_created"
};

inline constexpr std::array<AnalyticsEvent, 22> kAllAnalyticsEvents {
    AnalyticsEvent::appLaunched,
    AnalyticsEvent::appVersionSeen,
    AnalyticsEvent::onboardingCompleted,
    AnalyticsEvent::transportEnabled,
    AnalyticsEvent::setupWalkthroughCompleted,
    AnalyticsEvent::setupWalkthroughSkipped,
    AnalyticsEvent::settingsOpened,
    AnalyticsEvent::telemetryEnabled,
    AnalyticsEvent::telemetryDisabled,
    AnalyticsEvent::featureViewed,
    AnalyticsEvent::fdaGranted,
    AnalyticsEvent::mcpVerified,
    AnalyticsEvent::firstAha,
    AnalyticsEvent::draftStaged,
    AnalyticsEvent::draftSent,
    AnalyticsEvent::draftDiscarded,
    AnalyticsEvent::scheduledMessageCreated,
    AnalyticsEvent::labScanStarted,
    AnalyticsEvent::labScanCompleted,
    AnalyticsEvent::labScanFailed,
    AnalyticsEvent::chatterfoldPreviewInteraction,
    AnalyticsEvent::diagnosticsExportCreated,
};

[[nodiscard]] QString toString(AnalyticsEvent value);

// The exact raw value (case-sensitive); anything else is none.
[[nodiscard]] std::optional<AnalyticsEvent> analyticsEventFromString(const QString &raw);

} // namespace zarvo
