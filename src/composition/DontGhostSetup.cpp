/*
 * Gathers the run's services, the lab's own keys and the storage home's paths into the Don't Ghost
 * controller, which itself serves as the pane's model. The keys are made first because the
 * controller needs the model preferences; keys, controller and access gate all belong to `owner`.
 */
#include "composition/DontGhostSetup.h"

#include "composition/LabKeys.h"
#include "composition/ToolAccessGate.h"
#include "labs/dontghost/DontGhostController.h"
#include "permissions/FullDiskAccessGate.h"
#include "preferences/DiagnosticsStore.h"

namespace zarvo {

ToolPane makeDontGhostPane(const DontGhostRunServices &services, QObject *owner)
{
    const LabKeys keys = makeLabKeys(services.secrets, services.defaults, owner);
    DontGhostController::Dependencies dontGhost;
    dontGhost.paths = DontGhostPaths::storageHome();
    dontGhost.drafts = &services.drafts;
    dontGhost.sender = &services.sender;
    // Points at the preferences object owned through `owner`, not into the local `keys` struct, so
    // the address stays good after this function returns.
    dontGhost.preferences = &keys.preferences;
    dontGhost.defaults = &services.defaults;
    dontGhost.ledger = services.usageLedger;
    dontGhost.diagnostics = &DiagnosticsStore::shared();
    dontGhost.priorities = services.priorities;
    dontGhost.loadCacheOnCreate = false;
    dontGhost.ticker = services.relativeTimes;
    auto *pane = new DontGhostController(std::move(dontGhost), owner);
    auto *gate = makeToolAccessGate(QStringLiteral("Don't Ghost"), FullDiskAccessGate::kStandardSpacing, owner);
    // The review host may be null; the view then receives a null object under "bubbleHost" rather
    // than no entry.
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/DontGhost/qml/DontGhostView.qml")), pane,
        { { QStringLiteral("accessGate"), QVariant::fromValue<QObject *>(gate) },
            { QStringLiteral("bubbleHost"), QVariant::fromValue<QObject *>(services.reviewHost) } },
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/DontGhost/qml/DontGhostIntroView.qml")) };
}

} // namespace zarvo
