/*
 * Builds the texting style's controller and, separately, the pane that shows it. The controller
 * takes over the defaults, keychain, key controls and identity hints it works with as QObject
 * children, so they last as long as it does. The pane only borrows the controller and the run's
 * services, and gets a clipboard and draft hand-off of its own under the given owner.
 */
#include "composition/TextingStyleSetup.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "aiusage/AIUsageLedger.h"
#include "composition/Kept.h"
#include "core/Scheduler.h"
#include "drafts/DraftHandoff.h"
#include "platform/QSettingsDefaults.h"
#include "platform/SystemClipboard.h"
#include "preferences/IdentityHintsPreference.h"
#include "preferences/VadivozArireKeychain.h"
#include "textingstyle/VadivozArireController.h"
#include "textingstyle/VadivozArirePane.h"

namespace zarvo {

std::unique_ptr<QObject> makeTextingStyleController(SecretStore &secrets, QObject &usageLedger)
{
    auto defaults = std::make_unique<Kept<Defaults>>(nullptr, std::make_unique<QSettingsDefaults>());
    auto keychain = std::make_unique<Kept<VadivozArireKeychain>>(nullptr, std::make_unique<VadivozArireKeychain>(secrets));
    auto controls = std::make_unique<VadivozArireKeyControls>(defaults->get(), keychain->get());
    // The object names are lookup keys: Settings fetches these two children with findChild, and a
    // changed name would make that return null and leave out the AI keys card.
    controls->setObjectName(QStringLiteral("keyControls"));
    auto identityHints = std::make_unique<IdentityHintsPreference>(defaults->get());
    identityHints->setObjectName(QStringLiteral("identityHints"));
    // Filled by position, so the values must keep the order of the struct's fields. The ledger
    // arrives as a plain QObject; the cast gives null when it is another type.
    VadivozArireController::Dependencies dependencies {
        defaults->get(), keychain->get(), *controls, qobject_cast<AIUsageLedger *>(&usageLedger), nullptr, {}, nullptr,
        {}, identityHints.get() };
    auto controller = std::make_unique<VadivozArireController>(std::move(dependencies));
    controller->setObjectName(QStringLiteral("vadivozArire"));
    // Ownership moves only now that the controller exists; until here the unique_ptrs free
    // everything on an early exit. Children are deleted in the QObject base destructor, so the
    // controller's own destructor still finds them alive.
    defaults.release()->setParent(controller.get());
    keychain.release()->setParent(controller.get());
    controls.release()->setParent(controller.get());
    identityHints.release()->setParent(controller.get());
    return controller;
}

ToolPane makeTextingStylePane(const TextingStyleRunServices &services, QObject *owner)
{
    auto *clipboard = new Kept<Clipboard>(owner, std::make_unique<SystemClipboard>());
    auto *handoff = new Kept<DraftHandoff>(
        owner, std::make_unique<DraftHandoff>(clipboard->get(), services.urlOpener, services.scheduler));
    // The hand-off clears its last write from the clipboard as it goes: the clipboard outlives it.
    clipboard->setParent(handoff);
    auto *pane = new VadivozArirePane({ services.controller, &handoff->get(), &clipboard->get(),
                                          &services.urlOpener, services.relativeTimes },
        owner);
    // The console setup casts this model back to VadivozArirePane with static_cast, so the type
    // put here must not change alone.
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/TextingStyle/qml/VadivozArireView.qml")), pane, {}, {} };
}

} // namespace zarvo
