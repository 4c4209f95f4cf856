#include "core/QtScheduler.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace zarvo {

QtScheduler::QtScheduler(QObject *parent)
    : QObject(parent)
{
}

QtScheduler::~QtScheduler()
{
    const auto timers = std::exchange(m_timers, {});
    for (const QPointer<QTimer> &timer : timers)
        delete timer.data();
}

QDateTime QtScheduler::now() const
{
    return m_clock.now();
}

qint64 QtScheduler::elapsedMs() const
{
    return m_clock.elapsedMs();
}

TimerId QtScheduler::start(Request request)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const TimerId id { ++m_lastId };

    auto *timer = new QTimer(this);
    timer->setSingleShot(!request.repeating);
    // Debounces and watchdogs care about tens of milliseconds; the default coarse timer may be
    // off by 5 %, which is too much for short delays.
    timer->setTimerType(request.intervalMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    // QTimer counts in int milliseconds: longer delays (over 24 days) are cut to that.
    timer->setInterval(int(std::min<qint64>(request.intervalMs, std::numeric_limits<int>::max())));
    m_timers.insert(id.value, timer);

    // The callback is shared so that it outlives the timer when it destroys its own context or
    // cancels its own timer while running.
    auto shared = std::make_shared<Request>(std::move(request));
    connect(timer, &QTimer::timeout, this, [this, id, shared] {
        if (!shared->repeating)
            cancel(id);
        if (shared->hasContext && !shared->context) {
            cancel(id);
            return;
        }
        auto keep = shared;
        keep->callback();
    });
    connect(timer, &QObject::destroyed, this, [this, id] { m_timers.remove(id.value); });
    if (shared->hasContext) {
        if (!shared->context) {
            cancel(id);
            return id;
        }
        connect(shared->context.data(), &QObject::destroyed, timer, [this, id] { cancel(id); });
    }
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    const QPointer<QTimer> timer = m_timers.take(id.value);
    if (!timer)
        return;
    timer->stop();
    // Never delete a timer from inside its own timeout signal.
    timer->deleteLater();
}

bool QtScheduler::isActive(TimerId id) const
{
    const QPointer<QTimer> timer = m_timers.value(id.value);
    return timer && timer->isActive();
}

} // namespace zarvo
