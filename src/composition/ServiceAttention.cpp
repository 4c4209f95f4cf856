/*
 * Reads a supervisor's attention state and subscribes to its changes through run-time type checks,
 * so callers need only the ServiceSupervisor interface.
 */
#include "composition/ServiceAttention.h"

#include "services/ServiceSupervisor.h"
#include "whatsapp/WhatsAppDaemonController.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>

namespace zarvo {

WhatsAppAttention whatsAppAttentionOf(ServiceSupervisor &supervisor)
{
    WhatsAppAttention attention { supervisor.status(), false, std::nullopt };
    // Any other supervisor keeps the defaults: no recovery set and no connection state.
    if (auto *whatsapp = dynamic_cast<WhatsAppDaemonController *>(&supervisor)) {
        attention.recoveryStateSet = whatsapp->recoveryState().has_value();
        attention.connectionState = whatsapp->baileysState();
    }
    return attention;
}

void followSupervisor(ServiceSupervisor &supervisor, QObject *receiver)
{
    auto *object = dynamic_cast<QObject *>(&supervisor);
    if (!object)
        return;
    // Signals differ by supervisor class, so they are looked up by name and those the meta-object
    // lacks are skipped.
    for (const char *signal : { "statusChanged()", "baileysStateChanged()", "recoveryStateChanged()" }) {
        if (object->metaObject()->indexOfSignal(signal) < 0)
            continue;
        // Qt's SIGNAL() macro puts the same "2" before a signature, giving for example
        // "2statusChanged()"; indexOfSignal takes the name without it.
        const QByteArray normalized = QByteArray("2") + signal;
        QObject::connect(object, normalized.constData(), receiver, SLOT(refresh()));
    }
}

} // namespace zarvo
