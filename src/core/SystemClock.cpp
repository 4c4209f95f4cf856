/*
 * Reads UTC wall time, which can jump, and separately the milliseconds elapsed since construction.
 */
#include "core/SystemClock.h"

namespace zarvo {

SystemClock::SystemClock()
{
    m_elapsed.start();
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

qint64 SystemClock::elapsedMs() const
{
    return m_elapsed.elapsed();
}

} // namespace zarvo
