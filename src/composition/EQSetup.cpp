/*
 * Builds the EQ screen in layers: keys and clipboard first, then the controller over the
 * preferences, then the screen over controller, keychain and clipboard. The screen, not the
 * controller, is the pane's model. Two outside signals lead to its key check, one from the key
 * controls and one from the application's state.
 */
#include "composition/EQSetup.h"

#include "aiclient/VadivozArireKeyControls.h"
#include "composition/Kept.h"
#include "composition/LabKeys.h"
#include "composition/ToolAccessGate.h"
#include "labs/eq/EQController.h"
#include "labs/eq/EQScreen.h"
#include "permissions/FullDiskAccessGate.h"
#include "platform/SystemClipboard.h"

#include <QGuiApplication>
#include <memory>

namespace zarvo {

ToolPane makeEQPane(const EQRunServices &services, QObject *owner)
{
    const LabKeys keys = makeLabKeys(services.secrets, services.defaults, owner);
    // The clipboard is not a QObject, so a Kept wrapper ties its lifetime to `owner`.
    auto *clipboard = new Kept<Clipboard>(owner, std::make_unique<SystemClipboard>());
    EQController::Dependencies eq;
    eq.paths = EQPaths::standard();
    eq.preferences = &keys.preferences;
    eq.ledger = services.usageLedger;
    eq.clock = &services.clock;
    auto *controller = new EQController(std::move(eq), owner);
    auto *screen
        = new EQScreen({ controller, &keys.keychain, &clipboard->get(), services.relativeTimes }, owner);
    auto *gate = makeToolAccessGate(QStringLiteral("EQ"), 14, owner);
    if (services.keyControls)
        QObject::connect(
            services.keyControls, &VadivozArireKeyControls::changed, screen, &EQScreen::recheckKey);
    // Fires on every change of application state, so the key is checked on leaving the front as
    // well as on returning. The screen is the receiver, so its destruction ends both connections.
    if (qGuiApp)
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, screen, &EQScreen::recheckKey);
    return { QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/EQ/qml/EQView.qml")), screen,
        { { QStringLiteral("accessGate"), QVariant::fromValue<QObject *>(gate) } },
        QUrl(QStringLiteral("qrc:/qt/qml/Zarvo/EQ/qml/EQIntroView.qml")) };
}

} // namespace zarvo
