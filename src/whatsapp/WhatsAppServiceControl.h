#pragma once

#include "whatsapp/WhatsAppRecoveryState.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zarvo {

// What the pairing window and the session reset need of the WhatsApp service's supervisor:
// whether the service runs, starting it, stopping it for good, and the connection state it
// publishes. The supervisor implements it; tests use a fake.
class WhatsAppServiceControl : public QObject {
    Q_OBJECT
public:
    // The supervisor's status, without its payloads.
    enum class Status { Idle, Starting, Running, BackingOff, CrashLooping, Stopped };
    Q_ENUM(Status)

    using QObject::QObject;

    [[nodiscard]] virtual Status status() const = 0;

    // Starts the service (a no-op while it runs or when the kill switch holds).
    virtual void start() = 0;
    // Why the service is not running after a start, as a sentence for the user; empty while it
    // runs or starts, and when nothing is known.
    [[nodiscard]] virtual QString notRunningReason() const { return {}; }

    // Stops the service and answers, on this object's thread, whether no WhatsApp service
    // process is left: false while one may still run, also when its identity cannot be read.
    virtual void stopAndConfirmDead(std::function<void(bool dead)> done) = 0;

    // The published connection state of the service and its recovery marker.
    virtual void setBaileysState(std::optional<QString> state) = 0;
    virtual void setRecoveryState(std::optional<WhatsAppRecoveryState> state) = 0;

signals:
    void statusChanged();
};

} // namespace zarvo
