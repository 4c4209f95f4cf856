#pragma once

#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <optional>

namespace zarvo {

// Notifications through the org.freedesktop.Notifications service on the session bus. Each
// notification carries a "default" action, so that clicking it is reported as activated.
// Only signals from the service's current owner about notifications this object posted are
// taken. When the server renders markup in bodies, the body is escaped so that message text
// always shows as written. Authorised means a notification server answers; Denied that none
// does (there is no per-application permission to ask for).
class FreedesktopNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    static constexpr const char *kService = "org.freedesktop.Notifications";
    static constexpr const char *kPath = "/org/freedesktop/Notifications";
    static constexpr const char *kInterface = "org.freedesktop.Notifications";

    explicit FreedesktopNotifier(QDBusConnection connection = QDBusConnection::sessionBus(),
        QString service = QString::fromLatin1(kService), QObject *parent = nullptr);

    NotificationPostResult post(const NotificationRequest &request) override;
    NotificationAuthorization authorizationStatus() const override { return m_authorization; }
    void refreshAuthorization() override;
    void requestAuthorization() override { refreshAuthorization(); }

    // Whether the server has answered the post of this id and its notification is still open.
    bool isShowing(const QString &id) const { return m_serverIdById.contains(id); }

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &action);
    void onNotificationClosed(uint serverId, uint reason);

private:
    struct Posted {
        QString id;
        QVariantMap userInfo;
    };

    void fetchCapabilities();
    void send(const NotificationRequest &request);
    void forget(uint serverId);

    QDBusConnection m_connection;
    QString m_service;
    NotificationAuthorization m_authorization = NotificationAuthorization::NotDetermined;
    std::optional<bool> m_bodyMarkup; // unknown until the server's capabilities have been read
    bool m_fetchingCapabilities = false;
    QList<NotificationRequest> m_waiting;
    QHash<uint, Posted> m_byServerId;
    QHash<QString, uint> m_serverIdById;
    QList<uint> m_order; // oldest first, to bound the table when a server never reports closing
};

} // namespace zarvo
