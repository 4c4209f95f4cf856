#pragma once

#include "composition/ToolPane.h"

#include <memory>

namespace zarvo {

class ApprovalAuthenticator;
class AutomationStore;
class DraftStore;
class RelativeTimeTicker;
class Scheduler;
class SettingsStore;
class StartableController;

// The run's automation store: <storage home>/.orrin-mcp/automations.json, read now and looked at
// every minute.
[[nodiscard]] std::unique_ptr<QObject> makeAutomationStore(Scheduler &scheduler, ApprovalAuthenticator &approvals);

// The controller that runs the store's automations into the run's drafts, while the settings'
// WhatsApp switch allows its WhatsApp ones.
[[nodiscard]] std::unique_ptr<StartableController> makeAutomationController(AutomationStore &automations,
    DraftStore &drafts, ApprovalAuthenticator &approvals, Scheduler &scheduler, SettingsStore &settings);

// What the Automations pane reads in the run.
struct AutomationsRunServices {
    AutomationStore &automations;
    DraftStore &drafts;
    SettingsStore *settings = nullptr;
    Scheduler &scheduler;
    // Says whether scheduled sends run in this launch (the delegate).
    QObject *scheduling = nullptr;
    // The run's beat of relative times, which the send history's ages follow.
    RelativeTimeTicker *relativeTimes = nullptr;
};

// The Automations pane over the run's automation store, owned by `owner`, with the drafts its
// runs made and the address book for its recipient search.
[[nodiscard]] ToolPane makeAutomationsPane(const AutomationsRunServices &services, QObject *owner);

} // namespace zarvo
