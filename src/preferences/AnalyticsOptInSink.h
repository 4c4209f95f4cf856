#pragma once

namespace zarvo {

// Where the settings store hands the user's product-analytics choice: the analytics client
// implements it. Both calls return at once and never fail towards the caller.
class AnalyticsOptInSink {
public:
    virtual ~AnalyticsOptInSink() = default;

    // The user's opt-in; true also sends what is queued, false empties the queue.
    virtual void setUserEnabled(bool enabled) = 0;

    // Records the "telemetry_enabled" event, with no properties.
    virtual void captureTelemetryEnabled() = 0;
};

} // namespace zarvo
