/*
 * Holds wall time in UTC and monotonic time, which negative steps cannot move back.
 */
#include "support/VirtualClock.h"

#include <algorithm>

namespace zarvo {

VirtualClock::VirtualClock(QDateTime start)
    : m_now(start.toUTC())
{
}

void VirtualClock::advance(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    m_now = m_now.addMSecs(ms);
    m_elapsedMs += ms;
}

} // namespace zarvo
