#include "composition/PermissionsSetup.h"

#include "core/AppStoragePaths.h"
#include "permissions/ContactsPermissionBanner.h"
#include "permissions/DaemonAttentionBanner.h"
#include "permissions/FullDiskAccessGate.h"
#include "preferences/SettingsStore.h"
#include "services/ServiceSupervisor.h"

#include <QGuiApplication>
#include <QPointer>

namespace zarvo {

namespace {

// Re-evaluates the banner whenever a supervisor that publishes its status says it changed.
void followStatus(ServiceSupervisor &supervisor, DaemonAttentionBanner *banner)
{
    auto *object = dynamic_cast<QObject *>(&supervisor);
    if (object && object->metaObject()->indexOfSignal("statusChanged()") >= 0)
        QObject::connect(object, SIGNAL(statusChanged()), banner, SLOT(refresh()));
}

} // namespace

QVariantMap PermissionPieces::messagesPaneProperties() const
{
    return { { QStringLiteral("accessGate"), QVariant::fromValue<QObject *>(messagesGate) },
        { QStringLiteral("contactsBanner"), QVariant::fromValue<QObject *>(contacts) } };
}

QVariantMap PermissionPieces::draftsPaneProperties() const
{
    return { { QStringLiteral("attentionBanner"), QVariant::fromValue<QObject *>(attention) },
        { QStringLiteral("contactsBanner"), QVariant::fromValue<QObject *>(contacts) } };
}

PermissionPieces makePermissionPieces(const PermissionStores &stores, QObject *owner)
{
    PermissionPieces pieces;
    pieces.messagesGate = new FullDiskAccessGate(QStringLiteral("Messages"),
        ChatDbProbe { AppStoragePaths::messagesDatabasePath(), {} }, FullDiskAccessGate::kStandardSpacing,
        ChatDbAccessState::unknown, owner);
    if (qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, pieces.messagesGate,
            &FullDiskAccessGate::applicationStateChanged);
    }

    if (stores.contactsExporter) {
        pieces.contacts = new ContactsPermissionBanner(
            *stores.contactsExporter, stores.contactsLocation, &stores.urlOpener, owner);
    }

    SettingsStore *settings = &stores.settings;
    ServiceSupervisor *imessage = &stores.imessageDaemon;
    ServiceSupervisor *whatsapp = &stores.whatsappDaemon;
    DaemonAttentionBanner::Dependencies dependencies;
    dependencies.inputs = [settings, imessage, whatsapp] {
        DaemonAttentionBanner::Inputs inputs;
        inputs.imessageEnabled = settings->imessageEnabled();
        inputs.imessageStatus = imessage->status();
        inputs.whatsappEnabled = settings->whatsappEnabled();
        inputs.whatsapp.status = whatsapp->status();
        return inputs;
    };
    dependencies.restartIMessage = [imessage] { imessage->start(); };
    dependencies.restartWhatsApp = [whatsapp] { whatsapp->start(); };
    dependencies.openWindow = stores.openWindow;
    pieces.attention = new DaemonAttentionBanner(std::move(dependencies), owner);
    QObject::connect(
        settings, &SettingsStore::imessageEnabledChanged, pieces.attention, &DaemonAttentionBanner::refresh);
    QObject::connect(
        settings, &SettingsStore::whatsappEnabledChanged, pieces.attention, &DaemonAttentionBanner::refresh);
    followStatus(stores.imessageDaemon, pieces.attention);
    followStatus(stores.whatsappDaemon, pieces.attention);
    return pieces;
}

} // namespace zarvo
