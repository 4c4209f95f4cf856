/*
 * Builds the recap pane's objects bottom up, since constructors take pointers to objects made
 * earlier: controllers and exports first, then the access gate and the optional web preview, and
 * the pane model last. They all share one owner. A generator state change flows to the preview
 * host, while interactions and finished exports from the page come back through the bridge to the
 * pane model and the card controller. The result carries the QML source, the pane model and two
 * further view properties.
 */
#include "composition/RecapSetup.h"

#include "composition/Kept.h"
#include "composition/WebEngineSetup.h"
#include "core/AppStoragePaths.h"
#include "core/Scheduler.h"
#include "labs/deepread/DeepReadController.h"
#include "labs/deepread/DeepReadPanelModel.h"
#include "labs/recap/ChatterfoldGeneratorController.h"
#include "labs/recap/ChatterfoldPaneModel.h"
#include "labs/recap/ChatterfoldPreviewController.h"
#include "labs/recap/ChatterfoldPreviewExportController.h"
#include "labs/recap/ChatterfoldShareFolder.h"
#include "permissions/ChatDbProbe.h"
#include "permissions/FullDiskAccessGate.h"
#include "platform/DesktopFileShare.h"
#include "platform/SystemLog.h"

#ifdef ZARVO_HAS_RECAP_WEB
#include "labs/recap/ChatterfoldPreviewBridge.h"
#include "labs/recap/ChatterfoldPreviewFileRequests.h"
#include "labs/recap/web/ChatterfoldPreviewHost.h"
#endif

#include <QGuiApplication>
#include <memory>

namespace zarvo {

RecapPane makeRecapPane(const RecapRunServices &services, QObject *owner)
{
    // The share folder holds only this launch's cards.
    const QString shareFolder = ChatterfoldShareFolder::defaultPath();
    // A failure is logged and the build goes on, so the pane is still made when the share folder
    // could not be prepared.
    if (const auto prepared = ChatterfoldShareFolder::prepareAtLaunch(shareFolder); !prepared)
        SystemLog::write(prepared.error);

    // Deep Read: nothing runs until the user asks; the cached insights show at once.
    DeepReadController::Dependencies deepRead;
    deepRead.preferences = &services.labPreferences;
    auto *deepReadController = new DeepReadController(std::move(deepRead), owner);
    DeepReadPanelModel::Dependencies panel;
    panel.controller = deepReadController;
    panel.defaults = &services.defaults;
    panel.preferences = &services.labPreferences;
    panel.settings = services.settings;
    panel.ledger = services.usageLedger;
    panel.select = services.select;
    panel.clock = &services.scheduler;
    panel.ticker = services.relativeTimes;
    auto *deepReadPanel = new DeepReadPanelModel(std::move(panel), owner);

    ChatterfoldGeneratorController::Dependencies engine;
    engine.scheduler = &services.scheduler;
    auto *generator = new ChatterfoldGeneratorController(std::move(engine), owner);
    auto *cards = new ChatterfoldPreviewController({ &services.scheduler, nullptr }, owner);
    // Kept takes over the unique_ptr under the owner, and get() gives the object itself, whose
    // address the export controller and the pane model share.
    auto *fileShare = new Kept<DesktopFileShare>(owner, std::make_unique<DesktopFileShare>(&services.urlOpener));
    // Must receive the same shareFolder path that prepareAtLaunch was given above, or cards would
    // go to a folder that was not prepared.
    auto *exports = new Kept<ChatterfoldPreviewExportController>(owner,
        std::make_unique<ChatterfoldPreviewExportController>(
            ChatterfoldPreviewExportController::defaultExportDirectory(), shareFolder, &fileShare->get()));

    // The lobby's access card: probed when it shows and whenever the application is active again.
    auto *gate = new FullDiskAccessGate(QStringLiteral("Chatterfold"),
        ChatDbProbe { AppStoragePaths::messagesDatabasePath(), {} }, 14, ChatDbAccessState::unknown, owner);
    if (qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, gate,
            &FullDiskAccessGate::applicationStateChanged);
    }

    // These stay null and false when the build has no web preview or the engine is unavailable in
    // this run; the view and the pane model are then told so.
    QObject *previewHost = nullptr;
    bool previewAvailable = false;
#ifdef ZARVO_HAS_RECAP_WEB
    ChatterfoldPreviewHost *host = nullptr;
    ChatterfoldPreviewBridge *bridge = nullptr;
    // Being compiled in is not enough: the engine must also be available at run time. Otherwise
    // bridge stays null and the connections made after the pane model are skipped.
    if (WebEngineSetup::available()) {
        auto *files = new ChatterfoldPreviewFileRequests(exports->get(), owner);
        bridge = new ChatterfoldPreviewBridge(files, owner);
        host = new ChatterfoldPreviewHost({ bridge, &services.urlOpener, cards }, owner);
        // The view shows the story of the generator's done state.
        const auto follow = [host, generator] {
            host->setExperience(generator->pageUrl(), generator->readAccessDirectory().toLocalFile());
        };
        QObject::connect(generator, &ChatterfoldGeneratorController::stateChanged, host, follow);
        // Run once by hand, because the signal reports only later changes and the host needs the
        // generator's present state too.
        follow();
        previewHost = host;
        previewAvailable = true;
    }
#endif

    ChatterfoldPaneModel::Dependencies recap;
    recap.generator = generator;
    recap.preview = cards;
    recap.exports = &exports->get();
    recap.defaults = &services.defaults;
    recap.flags = services.featureFlags;
    recap.settings = services.settings;
    recap.fileShare = &fileShare->get();
    recap.urlOpener = &services.urlOpener;
    // Copied out of services, as the callbacks run after this call has returned and the reference
    // may be gone by then.
    AIUsageLedger *ledger = services.usageLedger;
    // The controller gets the ledger from here when the pane appears, not when it is constructed.
    recap.onAppear = [deepReadController, ledger] { deepReadController->setUsageLedger(ledger); };
    const auto openWindow = services.openWindow;
    recap.openOnboarding = [openWindow] {
        if (openWindow)
            openWindow(QStringLiteral("onboarding"));
    };
    recap.accessGate = gate;
    recap.previewAvailable = previewAvailable;
    auto *pane = new ChatterfoldPaneModel(std::move(recap), owner);
#ifdef ZARVO_HAS_RECAP_WEB
    // Connected only now because the pane model, one of the receivers, has just been made.
    if (bridge) {
        QObject::connect(bridge, &ChatterfoldPreviewBridge::interactionReported, pane,
            &ChatterfoldPaneModel::reportInteraction);
        // The page's own exports say so on the status line too.
        QObject::connect(
            bridge, &ChatterfoldPreviewBridge::exportWritten, cards, &ChatterfoldPreviewController::reportPageExport);
    }
#endif

    // Without a web preview the previewHost key is still present and holds a null object.
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/Recap/qml/ChatterfoldToolView.qml")), pane,
        { { QStringLiteral("previewHost"), QVariant::fromValue<QObject *>(previewHost) },
            { QStringLiteral("deepReadPanel"), QVariant::fromValue<QObject *>(deepReadPanel) } } };
}

} // namespace zarvo
