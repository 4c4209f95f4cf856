#pragma once

#include "whatsapp/WhatsAppServiceControl.h"

#include <QMetaObject>
#include <QStringList>

namespace zarvo {

// A WhatsApp service supervisor that only records: its status is set by the test, start() and
// stopAndConfirmDead() are logged in `calls`, and the answer of stopAndConfirmDead is the test's
// (delivered queued, as the real one answers after its waits). Header only: link zarvo_whatsapp.
class FakeWhatsAppServiceControl : public WhatsAppServiceControl {
public:
    using WhatsAppServiceControl::WhatsAppServiceControl;

    Status status() const override { return m_status; }
    void setStatus(Status status)
    {
        m_status = status;
        emit statusChanged();
    }

    void start() override
    {
        calls << QStringLiteral("start");
        if (!startFailure.isEmpty()) {
            m_reason = startFailure; // the status stays where it was, as a missing program leaves it
            return;
        }
        if (startMakesRunning)
            setStatus(Status::Running);
        else if (m_status != Status::Running)
            setStatus(Status::Starting);
    }
    QString notRunningReason() const override { return m_reason; }
    void setNotRunningReason(QString reason) { m_reason = std::move(reason); }

    void stopAndConfirmDead(std::function<void(bool)> done) override
    {
        calls << QStringLiteral("stopAndConfirmDead");
        m_status = Status::Stopped;
        if (beforeConfirming)
            beforeConfirming();
        const bool dead = confirmsDead;
        QMetaObject::invokeMethod(
            this, [done = std::move(done), dead] { done(dead); }, Qt::QueuedConnection);
    }

    void setBaileysState(std::optional<QString> state) override
    {
        calls << QStringLiteral("setBaileysState");
        baileysState = std::move(state);
    }
    void setRecoveryState(std::optional<WhatsAppRecoveryState> state) override
    {
        calls << QStringLiteral("setRecoveryState");
        recoveryState = std::move(state);
    }

    bool confirmsDead = true;
    bool startMakesRunning = false;
    // A start that fails with this reason (empty: starts).
    QString startFailure;
    std::function<void()> beforeConfirming;
    QStringList calls;
    std::optional<QString> baileysState = QStringLiteral("connected");
    std::optional<WhatsAppRecoveryState> recoveryState;

private:
    Status m_status = Status::Idle;
    QString m_reason;
};

} // namespace zarvo
