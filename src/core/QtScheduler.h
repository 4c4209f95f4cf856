#pragma once

#include "core/Scheduler.h"
#include "core/SystemClock.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QTimer;

namespace zarvo {

// The real Scheduler: one QTimer per timer on the thread that owns this object, and the system
// clock. Destroying it stops every timer it still holds.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject *parent = nullptr);
    ~QtScheduler() override;

    [[nodiscard]] QDateTime now() const override;
    [[nodiscard]] qint64 elapsedMs() const override;

    void cancel(TimerId id) override;
    [[nodiscard]] bool isActive(TimerId id) const override;

protected:
    TimerId start(Request request) override;

private:
    SystemClock m_clock;
    quint64 m_lastId = 0;
    QHash<quint64, QPointer<QTimer>> m_timers;
};

} // namespace zarvo
