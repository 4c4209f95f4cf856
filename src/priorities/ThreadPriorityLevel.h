#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

namespace zarvo {

// The strength of a thread's priority flag. Its raw value is what the priority files hold; a
// smaller number is the stronger priority wherever levels are compared.
enum class ThreadPriorityLevel {
    urgent = 1,
    high = 2,
    elevated = 3,
};

inline constexpr std::array<ThreadPriorityLevel, 3> kAllThreadPriorityLevels {
    ThreadPriorityLevel::urgent,
    ThreadPriorityLevel::high,
    ThreadPriorityLevel::elevated,
};

[[nodiscard]] constexpr int rawValue(ThreadPriorityLevel level)
{
    return static_cast<int>(level);
}

// 1, 2 or 3; anything else is none.
[[nodiscard]] std::optional<ThreadPriorityLevel> threadPriorityLevelFromRaw(qint64 raw);

} // namespace zarvo
