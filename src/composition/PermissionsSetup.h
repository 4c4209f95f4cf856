#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace zarvo {

class ContactsExporter;
class ContactsPermissionBanner;
class DaemonAttentionBanner;
class FullDiskAccessGate;
class ServiceSupervisor;
class SettingsStore;
class UrlOpener;

// What the permission pieces of the run read and act on.
struct PermissionStores {
    SettingsStore &settings;
    ServiceSupervisor &imessageDaemon;
    ServiceSupervisor &whatsappDaemon;
    // The address-book export of the run and the location its address book is read from; no
    // exporter: no address-book card.
    ContactsExporter *contactsExporter = nullptr;
    QString contactsLocation;
    UrlOpener &urlOpener;
    std::function<void(const QString &window)> openWindow;
};

// The permission pieces the panes host, owned by `owner`: the Messages pane's access card over
// the Messages database of the storage home, one address-book card for every pane, and the
// service attention card of the Drafts page. Each follows its stores' changes and, for the
// access card, the application's activations.
struct PermissionPieces {
    FullDiskAccessGate *messagesGate = nullptr;
    ContactsPermissionBanner *contacts = nullptr;
    DaemonAttentionBanner *attention = nullptr;

    // The initial properties of the two panes' views.
    [[nodiscard]] QVariantMap messagesPaneProperties() const;
    [[nodiscard]] QVariantMap draftsPaneProperties() const;
};

[[nodiscard]] PermissionPieces makePermissionPieces(const PermissionStores &stores, QObject *owner);

} // namespace zarvo
