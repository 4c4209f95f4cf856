#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace zarvo {

// One notification as the application asks for it. The id is the application's own; posting
// again with an id that is still on screen replaces that notification.
struct NotificationRequest {
    QString id;
    QString title;
    QString body; // plain text, never markup
    QVariantMap userInfo; // handed back when the user clicks the notification
    bool sound = true;
};

enum class NotificationAuthorization { NotDetermined, Denied, Authorized, Provisional };

QString toString(NotificationAuthorization status);

struct [[nodiscard]] NotificationPostResult {
    bool ok = true;
    QString error;

    static NotificationPostResult success() { return { true, {} }; }
    static NotificationPostResult failure(QString error) { return { false, std::move(error) }; }
};

// The desktop's notifications. post() answers at once whether the request could be handed
// on; a refusal that arrives later is reported by postFailed. A click on a notification emits
// activated with the notification's id, the chosen action ("default" for the notification
// itself) and its userInfo. Main thread only.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual NotificationPostResult post(const NotificationRequest &request) = 0;

    // NotDetermined until the first refresh has been answered.
    virtual NotificationAuthorization authorizationStatus() const = 0;
    // Asks again whether notifications can be shown; emits authorizationChanged when the
    // answer differs from the previous one.
    virtual void refreshAuthorization() = 0;
    // Asks the user's permission where the desktop has such a thing; then refreshes.
    virtual void requestAuthorization() = 0;

Q_SIGNALS:
    void activated(const QString &id, const QString &action, const QVariantMap &userInfo);
    void closed(const QString &id);
    void postFailed(const QString &id, const QString &error);
    void authorizationChanged(zarvo::NotificationAuthorization status);
};

} // namespace zarvo
