#pragma once

#include "services/DaemonSupervisor.h"
#include "services/ServiceSupervisor.h"
#include "whatsapp/WhatsAppRPCClient.h"
#include "whatsapp/WhatsAppRecoveryState.h"
#include "whatsapp/WhatsAppServiceControl.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace zarvo {

class ProcessInspector;
class Scheduler;

// Keeps the companion WhatsApp service "pelta-drafts-daemon" running (see DaemonSupervisor): its
// pid file and socket in ~/.pelta-mcp, its log ~/.orrin-mcp/logs/whatsapp-daemon.log. A start is
// confirmed once the service's socket appears (checked every 150 ms for 10 s; a service without
// a socket by then stays `starting`, with a text saying so). From then on the connection state is
// polled every 5 s: the recovery marker is re-read on every pass, and getConnectionStatus is
// asked while the service runs, on the thread pool, its answer applied here. Stopping, or an
// exit, ends the poll and forgets the connection state (the marker stays as last read).
// Created once for the run; main thread only.
class WhatsAppDaemonController final : public QObject, public ServiceSupervisor {
    Q_OBJECT
    // The status case ("running", "backingOff", ...), the text shown under it and the service's
    // connection state ("" for none).
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QString baileysState READ baileysStateText NOTIFY baileysStateChanged)
public:
    struct Options {
        // The folder of the companion executables (the application's own folder in a run).
        QString companionFolder;
        // The real home folder: the service's files never follow the storage-home override.
        QString home;
        // How getConnectionStatus reaches the service; its socket is always the one under `home`.
        WhatsAppRPCClient::CallOptions call;
    };

    static constexpr const char *kBinaryName = "pelta-drafts-daemon";
    static constexpr qint64 kSocketCheckMs = 150;
    static constexpr qint64 kSocketWaitMs = 10'000;
    static constexpr qint64 kStatePollMs = 5'000;

    static inline const QString kDidNotFinishStarting = QStringLiteral(
        "WhatsApp didn't finish starting up. Open Settings and toggle WhatsApp off, then back on.");

    WhatsAppDaemonController(
        Options options, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent = nullptr);
    ~WhatsAppDaemonController() override;

    void start() override { m_supervisor.start(); }
    void stop() override { m_supervisor.stop(); }
    void stop(std::function<void()> done) { m_supervisor.stop(std::move(done)); }
    void stopBlocking() override { m_supervisor.stopBlocking(); }
    void setSuppressedCheck(std::function<bool()> suppressed) override
    {
        m_supervisor.setSuppressedCheck(std::move(suppressed));
    }
    [[nodiscard]] DaemonStatus status() const override { return m_supervisor.status(); }
    [[nodiscard]] std::optional<QString> lastError() const override { return m_supervisor.lastError(); }

    [[nodiscard]] std::optional<QString> baileysState() const { return m_baileysState; }
    [[nodiscard]] std::optional<WhatsAppRecoveryState> recoveryState() const { return m_recoveryState; }
    void setBaileysState(std::optional<QString> state);
    void setRecoveryState(std::optional<WhatsAppRecoveryState> state);

    // Stops the service, clears a WhatsApp service left by an earlier run, and answers (here,
    // later) whether no WhatsApp service process is left. False while the own process still runs,
    // while the pid file names a live service of this user, and while the process it names is
    // alive but cannot be identified: the caller then must not touch the service's files.
    void stopAndConfirmDead(std::function<void(bool dead)> done);

    // Why the service is not running, for the user (see WhatsAppServiceAvailability).
    [[nodiscard]] QString notRunningReason() const;

    // The view of the pairing window and the session reset.
    [[nodiscard]] WhatsAppServiceControl &serviceControl();

    [[nodiscard]] QString statusName() const { return status().kindName(); }
    [[nodiscard]] QString lastErrorText() const { return lastError().value_or(QString()); }
    [[nodiscard]] QString baileysStateText() const { return m_baileysState.value_or(QString()); }
    [[nodiscard]] DaemonSupervisor &supervisor() { return m_supervisor; }

    // Whether a process's arguments (argv[0] first) are the WhatsApp service's: one argument whose
    // file name is exactly "pelta-drafts-daemon", or one named exactly "lumaro-backend" with
    // "whatsapp-daemon" somewhere in the command line.
    [[nodiscard]] static bool commandLineLooksLikeWhatsAppDaemon(const QStringList &arguments);

    // What is known of the process `pid`: true for a live WhatsApp service of this user, false
    // when there is none (no process, another user's, other arguments, a zombie), nothing when a
    // process is there but its owner or arguments cannot be read.
    [[nodiscard]] static std::optional<bool> identifyWhatsAppDaemon(pid_t pid, const ProcessInspector &processes);
    [[nodiscard]] static bool isLiveWhatsAppDaemon(pid_t pid, const ProcessInspector &processes)
    {
        return identifyWhatsAppDaemon(pid, processes).value_or(false);
    }

    // The supervisor's settings for this service under `home`.
    [[nodiscard]] static DaemonSupervisor::Config config(const Options &options);

signals:
    void statusChanged();
    void lastErrorChanged();
    void baileysStateChanged();
    void recoveryStateChanged();

private:
    class Control;

    void checkSocket(quint64 wait, qint64 pid, qint64 deadlineMs);
    void startStatePoll();
    void stopStatePoll();
    void pollPass(quint64 poll);

    Options m_options;
    Scheduler &m_scheduler;
    const ProcessInspector &m_processes;
    DaemonSupervisor m_supervisor;
    std::unique_ptr<Control> m_control;
    std::optional<QString> m_baileysState;
    std::optional<WhatsAppRecoveryState> m_recoveryState;
    // Bumped by every start and stop so that a socket wait or a poll of before drops out.
    quint64 m_wait = 0;
    quint64 m_poll = 0;
};

} // namespace zarvo
