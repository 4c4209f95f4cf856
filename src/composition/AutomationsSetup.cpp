/*
 * Makes the automation store, the controller that works on it and the tool pane that shows it. The
 * store has to exist first, since the controller and the pane are both built from a reference to
 * it. The caller owns the store and the controller, while the pane model is parented to `owner`.
 */
#include "composition/AutomationsSetup.h"

#include "automations/AutomationController.h"
#include "automations/AutomationStore.h"
#include "automations/AutomationsPaneModel.h"
#include "composition/ComposeSetup.h"
#include "core/Scheduler.h"
#include "design/Formatters.h"
#include "preferences/SettingsStore.h"
#include "shell/AppCollaborators.h"

namespace zarvo {

std::unique_ptr<QObject> makeAutomationStore(Scheduler &scheduler, ApprovalAuthenticator &approvals)
{
    auto store = std::make_unique<AutomationStore>(scheduler, approvals);
    store->setObjectName(QStringLiteral("automationStore"));
    return store;
}

std::unique_ptr<StartableController> makeAutomationController(AutomationStore &automations, DraftStore &drafts,
    ApprovalAuthenticator &approvals, Scheduler &scheduler, SettingsStore &settings)
{
    // The lambda below reads the switch anew on each call instead of fixing its value now, so the
    // settings must still exist whenever the controller asks.
    SettingsStore *switches = &settings;
    AutomationController::Dependencies deps { automations, drafts, approvals, scheduler,
        [switches] { return switches->whatsappEnabled(); } };
    return std::make_unique<AutomationController>(std::move(deps));
}

ToolPane makeAutomationsPane(const AutomationsRunServices &services, QObject *owner)
{
    // The values go by position and must follow the member order of Dependencies; each `{}` holds
    // the place of a member left empty here.
    AutomationsPaneModel::Dependencies deps { services.automations, &services.drafts, services.settings,
        services.scheduler, Formatters::shared(), addressBookSearch(), {}, {}, {}, services.relativeTimes };
    auto *pane = new AutomationsPaneModel(std::move(deps), owner);
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Automations/qml/AutomationsView.qml")), pane,
        { { QStringLiteral("scheduling"), QVariant::fromValue<QObject *>(services.scheduling) } }, {} };
}

} // namespace zarvo
