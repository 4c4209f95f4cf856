#pragma once

#include "composition/ToolPane.h"

namespace zarvo {

class AIUsageLedger;
class Defaults;
class DraftSender;
class DraftStore;
class RelativeTimeTicker;
class SecretStore;
class ThreadPriorityStore;

// What Don't Ghost reads and acts on in the run.
struct DontGhostRunServices {
    SecretStore &secrets;
    Defaults &defaults;
    DraftStore &drafts;
    const DraftSender &sender;
    AIUsageLedger *usageLedger = nullptr;
    ThreadPriorityStore *priorities = nullptr; // none: the cards have no priority toggle
    RelativeTimeTicker *relativeTimes = nullptr;
    // The run's one review bubble host, for the replies the cards stage.
    QObject *reviewHost = nullptr;
};

// Builds Don't Ghost, owned by `owner`: its controller over the storage home's message databases,
// the run's drafts, sender, keys and usage ledger, and its access card over the header. Nothing
// runs until the pane first shows (the cached cards are restored then) or the user scans.
[[nodiscard]] ToolPane makeDontGhostPane(const DontGhostRunServices &services, QObject *owner);

} // namespace zarvo
