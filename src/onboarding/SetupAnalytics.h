#pragma once

#include "models/Platform.h"

namespace zarvo {

// The product-analytics events of the first-run window and the setup walkthrough. The client
// behind it keeps them only while the user has opted in; nothing here fails towards a caller.
class SetupAnalytics {
public:
    virtual ~SetupAnalytics() = default;
    // "onboarding_completed" with "experience_mode" "chatterfold_only" or "full".
    virtual void onboardingCompleted(bool recapOnly) = 0;
    // "transport_enabled" with "transport" "imessage" or "whatsapp".
    virtual void transportEnabled(Platform transport) = 0;
    virtual void walkthroughCompleted() = 0;
    virtual void walkthroughSkipped() = 0;
    virtual void observeFDAGranted(bool granted) = 0;
    virtual void observeMCPVerified(Platform transport) = 0;
};

} // namespace zarvo
