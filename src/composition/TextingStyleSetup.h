#pragma once

#include "composition/ToolPane.h"

#include <memory>

namespace zarvo {

class RelativeTimeTicker;
class Scheduler;
class SecretStore;
class UrlOpener;
class VadivozArireController;

// The texting style's controller of the run, over the desktop's secret store, the application's
// defaults and the run's usage ledger. It carries the AI key, provider and model controls (child
// "keyControls") and the identity-hints setting (child "identityHints") that Settings drives.
[[nodiscard]] std::unique_ptr<QObject> makeTextingStyleController(SecretStore &secrets, QObject &usageLedger);

// What the Texting Style pane acts on in the run.
struct TextingStyleRunServices {
    VadivozArireController &controller;
    UrlOpener &urlOpener;
    Scheduler &scheduler;
    // The run's beat of relative times, which the status line's "Updated … ago" follows.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// The Texting Style pane over the run's controller, owned by `owner` (its model is a
// VadivozArirePane), handing its prompt off through the clipboard and the assistant apps.
[[nodiscard]] ToolPane makeTextingStylePane(const TextingStyleRunServices &services, QObject *owner);

} // namespace zarvo
