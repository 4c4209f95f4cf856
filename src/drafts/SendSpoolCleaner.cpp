/*
 * Runs the spool cleanup once straight away and then on a repeating scheduler timer, both through
 * cleanupNow(), which reports its count as return value and signal.
 */
#include "drafts/SendSpoolCleaner.h"

#include "drafts/IMessageAttachmentSpool.h"

namespace zarvo {

SendSpoolCleaner::SendSpoolCleaner(Scheduler &scheduler, std::optional<QString> home, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_home(std::move(home))
{
}

SendSpoolCleaner::~SendSpoolCleaner()
{
    stop();
}

void SendSpoolCleaner::start()
{
    // Cancels an earlier timer first; otherwise a second start() would overwrite its id and leave
    // two timers running.
    stop();
    (void)cleanupNow(m_scheduler.now());
    m_timer
        = m_scheduler.scheduleRepeating(kIntervalMs, this, [this] { (void)cleanupNow(m_scheduler.now()); });
}

void SendSpoolCleaner::stop()
{
    if (m_timer.isValid())
        m_scheduler.cancel(m_timer);
    m_timer = {};
}

bool SendSpoolCleaner::isRunning() const
{
    return m_timer.isValid() && m_scheduler.isActive(m_timer);
}

int SendSpoolCleaner::cleanupNow(const QDateTime &now)
{
    const int removed = IMessageAttachmentSpool::cleanupStaleIMessageAttachmentSpools(now, m_home);
    emit cleaned(removed);
    return removed;
}

} // namespace zarvo
