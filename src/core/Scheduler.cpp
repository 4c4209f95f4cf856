/*
 * Reduces the four public overloads to one Request for the virtual start(), with delays and
 * intervals already clamped.
 */
#include "core/Scheduler.h"

#include <algorithm>

namespace zarvo {

TimerId Scheduler::schedule(qint64 delayMs, Callback callback)
{
    return start({ std::max<qint64>(delayMs, 0), false, false, nullptr, std::move(callback) });
}

TimerId Scheduler::schedule(qint64 delayMs, QObject *context, Callback callback)
{
    // The flag is kept apart from the pointer, since a QPointer turns null when its object dies
    // and would then look like no context.
    return start({ std::max<qint64>(delayMs, 0), false, context != nullptr, context, std::move(callback) });
}

TimerId Scheduler::scheduleRepeating(qint64 intervalMs, Callback callback)
{
    return start({ std::max<qint64>(intervalMs, 1), true, false, nullptr, std::move(callback) });
}

TimerId Scheduler::scheduleRepeating(qint64 intervalMs, QObject *context, Callback callback)
{
    return start({ std::max<qint64>(intervalMs, 1), true, context != nullptr, context, std::move(callback) });
}

} // namespace zarvo
