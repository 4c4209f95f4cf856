/*
 * Finds a level by comparing raw numbers, so 0 or 4 never becomes an enum value.
 */
#include "priorities/ThreadPriorityLevel.h"

namespace zarvo {

std::optional<ThreadPriorityLevel> threadPriorityLevelFromRaw(qint64 raw)
{
    for (const ThreadPriorityLevel level : kAllThreadPriorityLevels) {
        if (rawValue(level) == raw)
            return level;
    }
    return std::nullopt;
}

} // namespace zarvo
