#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Whether a handle is registered for iMessage, as the system's identity service answers.
enum class IDSVerdict {
    iMessage, // status 1
    notIMessage, // status 2
    unknown, // any other status, or no answer
};

[[nodiscard]] QString toString(IDSVerdict verdict);

// 1 and 2 give their verdicts; any other status, and none, give unknown.
[[nodiscard]] IDSVerdict idsVerdictFromStatus(std::optional<qint64> status);

} // namespace zarvo
