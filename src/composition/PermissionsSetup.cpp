/*
 * Creates the access gate, the address-book card and the service attention card under one owner,
 * wires them to the signals that concern them, and packs them into property maps for the two
 * panes. The attention card pulls its data: signals only call refresh, and current values come
 * from the inputs callback. The settings store and the supervisors must outlive that card, whose
 * callbacks hold plain pointers to them.
 */
#include "composition/PermissionsSetup.h"

#include "composition/ServiceAttention.h"
#include "core/AppStoragePaths.h"
#include "permissions/ContactsPermissionBanner.h"
#include "permissions/DaemonAttentionBanner.h"
#include "permissions/FullDiskAccessGate.h"
#include "preferences/SettingsStore.h"
#include "services/ServiceSupervisor.h"

#include <QGuiApplication>
#include <QPointer>

namespace zarvo {

QVariantMap PermissionPieces::messagesPaneProperties() const
{
    // Stored as QObject pointers, a type that a QML object property can take. Without an exporter
    // contacts is null, and its key is still present with a null value.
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
    // Starts as unknown: no access state is assumed before a probe.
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

    // Pointers to the run's objects, not to the stores parameter, which is only a reference for
    // this call; the callbacks below run later.
    SettingsStore *settings = &stores.settings;
    ServiceSupervisor *imessage = &stores.imessageDaemon;
    ServiceSupervisor *whatsapp = &stores.whatsappDaemon;
    DaemonAttentionBanner::Dependencies dependencies;
    dependencies.inputs = [settings, imessage, whatsapp] {
        DaemonAttentionBanner::Inputs inputs;
        inputs.imessageEnabled = settings->imessageEnabled();
        inputs.imessageStatus = imessage->status();
        inputs.whatsappEnabled = settings->whatsappEnabled();
        inputs.whatsapp = whatsAppAttentionOf(*whatsapp);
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
    // These cover status, connection and recovery changes; the two settings signals above cover
    // the enabled switches.
    followSupervisor(stores.imessageDaemon, pieces.attention);
    followSupervisor(stores.whatsappDaemon, pieces.attention);
    return pieces;
}

} // namespace zarvo
