#pragma once

#include "composition/ToolPane.h"

#include <memory>

namespace zarvo {

class Defaults;
class Scheduler;
class SecretStore;
class SettingsStore;
class WorkPersonalStore;

// The run's one Work/Personal store ("workPersonal"), over the run's usage ledger and its own
// reading of the saved keys and model choices (kept as long as the store).
[[nodiscard]] std::unique_ptr<QObject> makeWorkPersonalStore(
    SecretStore &secrets, Scheduler &scheduler, QObject &usageLedger);

// What the Work/Personal pane reads in the run.
struct WorkPersonalRunServices {
    WorkPersonalStore &store;
    SecretStore &secrets;
    Defaults &defaults;
    Scheduler &scheduler;
    SettingsStore *settings = nullptr; // none: WhatsApp counts as off
};

// Builds Rorivazir, owned by `owner`: the pane over the run's one Work/Personal store, reading
// both platforms' recent conversations and their messages off the main thread, and following
// the WhatsApp setting.
[[nodiscard]] ToolPane makeWorkPersonalPane(const WorkPersonalRunServices &services, QObject *owner);

} // namespace zarvo
