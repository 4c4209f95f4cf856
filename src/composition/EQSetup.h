#pragma once

#include "composition/ToolPane.h"

namespace zarvo {

class AIUsageLedger;
class Clock;
class Defaults;
class RelativeTimeTicker;
class SecretStore;
class VadivozArireKeyControls;

// What EQ reads in the run.
struct EQRunServices {
    SecretStore &secrets;
    Defaults &defaults;
    const Clock &clock;
    AIUsageLedger *usageLedger = nullptr;
    // The run's beat of relative times, which the status line and the people rows age by.
    RelativeTimeTicker *relativeTimes = nullptr;
    // The run's key controls, through which Settings saves and removes keys.
    VadivozArireKeyControls *keyControls = nullptr;
};

// Builds EQ, owned by `owner`: the reflection-report screen over its controller, reading the
// Messages database where the Messages pane reads it, with the run's keys, usage ledger and the
// clipboard, and its Messages access card over the header. Nothing is read until the pane first
// shows; a key saved or removed in Settings shows at once, also while EQ stays open, and one
// changed outside the application when it comes back to the front.
[[nodiscard]] ToolPane makeEQPane(const EQRunServices &services, QObject *owner);

} // namespace zarvo
