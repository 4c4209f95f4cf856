#pragma once

#include "core/Scheduler.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace zarvo {

// Keeps the attachment send spools clean for the life of the application: removes entries left
// behind by sends that did not finish (older than an hour) once at start() and then every
// 1800 s, on the scheduler's thread (the main thread). Each preparation of an attachment also
// cleans at its start, on the sending thread; the two never touch a fresh entry.
class SendSpoolCleaner : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kIntervalMs = 1800LL * 1000;

    // home names the storage home; without one, the storage root at each run. The scheduler
    // must outlive the cleaner.
    explicit SendSpoolCleaner(
        Scheduler &scheduler, std::optional<QString> home = std::nullopt, QObject *parent = nullptr);
    ~SendSpoolCleaner() override;

    // Cleans now and starts the repeating timer, replacing one started before.
    void start();
    // Stops the timer; a cleaner that was not started is left as it is.
    void stop();
    [[nodiscard]] bool isRunning() const;

    // One cleanup of both spool roots at `now`; returns how many entries were removed.
    int cleanupNow(const QDateTime &now);

signals:
    // After every run, with the number of entries it removed.
    void cleaned(int removed);

private:
    Scheduler &m_scheduler;
    std::optional<QString> m_home;
    TimerId m_timer;
};

} // namespace zarvo
