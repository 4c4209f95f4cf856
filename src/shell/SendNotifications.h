#pragma once

#include <QObject>
#include <QVariantMap>

namespace zarvo {

// The process-wide notice the send pipeline posts after each successful send. Its user
// information holds "platform" ("imessage" or "whatsapp"), "threadID" (integer, optional) and
// "handle" (text, optional). Main thread only.
class SendNotifications : public QObject {
    Q_OBJECT

public:
    static SendNotifications &shared();

    void postDidSendMessage(const QVariantMap &userInfo) { emit zarvoDidSendMessage(userInfo); }

signals:
    void zarvoDidSendMessage(const QVariantMap &userInfo);
};

} // namespace zarvo
