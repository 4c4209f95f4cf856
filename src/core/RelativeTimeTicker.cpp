/*
 * Holds one repeating timer on the scheduler from constructor to destructor and turns each firing
 * into ticked().
 */
#include "core/RelativeTimeTicker.h"

namespace zarvo {

RelativeTimeTicker::RelativeTimeTicker(Scheduler &scheduler, qint64 intervalMs, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_intervalMs(intervalMs)
{
    m_timer = m_scheduler.scheduleRepeating(m_intervalMs, this, [this] { emit ticked(); });
}

RelativeTimeTicker::~RelativeTimeTicker()
{
    m_scheduler.cancel(m_timer);
}

} // namespace zarvo
