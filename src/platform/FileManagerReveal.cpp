/*
 * Calls the file manager over the session bus and waits for its answer, so true means that it
 * accepted the request, not just that the request was sent.
 */
#include "platform/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>

namespace zarvo::FileManagerReveal {

bool showItem(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnectionInterface *names = bus.interface();
    if (!names || !names->isServiceRegistered(service).value()) {
        // A file manager may be started on demand; only a name that can be activated counts.
        const QStringList activatable = names ? names->activatableServiceNames().value() : QStringList();
        if (!activatable.contains(service))
            return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    // Blocks the calling thread for up to 5000 ms; a timeout comes back as an error message and so
    // gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace zarvo::FileManagerReveal
