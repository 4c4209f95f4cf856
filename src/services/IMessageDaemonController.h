#pragma once

#include "services/DaemonSupervisor.h"
#include "services/ServiceSupervisor.h"

#include <QObject>
#include <QString>
#include <functional>

namespace zarvo {

class ProcessInspector;
class Scheduler;

// Keeps the companion iMessage reader service "orrin-drafts-daemon" running (see
// DaemonSupervisor): its pid file and socket in ~/.orrin-mcp, its log
// ~/.orrin-mcp/logs/imessage-daemon.log, launch lines in the system log, and a start confirmed
// when the process is still alive 1.2 s later. Created once for the run; main thread only.
class IMessageDaemonController final : public QObject, public ServiceSupervisor {
    Q_OBJECT
    // The status case ("running", "backingOff", ...) and the text shown under it ("" for none).
    Q_PROPERTY(QString status READ statusName NOTIFY statusChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
public:
    struct Options {
        // The folder of the companion executables (the application's own folder in a run).
        QString companionFolder;
        // The real home folder: the service's files never follow the storage-home override.
        QString home;
        std::function<void(const QString &line)> systemLog;
    };

    static constexpr qint64 kConfirmDelayMs = 1200;
    static constexpr const char *kBinaryName = "orrin-drafts-daemon";

    IMessageDaemonController(
        Options options, Scheduler &scheduler, const ProcessInspector &processes, QObject *parent = nullptr);
    ~IMessageDaemonController() override;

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

    [[nodiscard]] QString statusName() const { return status().kindName(); }
    [[nodiscard]] QString lastErrorText() const { return lastError().value_or(QString()); }

    [[nodiscard]] DaemonSupervisor &supervisor() { return m_supervisor; }

    // The supervisor's settings for this service under `home`.
    [[nodiscard]] static DaemonSupervisor::Config config(const Options &options);

signals:
    void statusChanged();
    void lastErrorChanged();

private:
    Scheduler &m_scheduler;
    DaemonSupervisor m_supervisor;
};

} // namespace zarvo
