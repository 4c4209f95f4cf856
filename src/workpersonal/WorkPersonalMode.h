#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Saved with the Work/Personal store; no rule of the filter depends on it.
enum class WorkPersonalMode { Basic, Pro };

// "basic" or "pro".
QString toString(WorkPersonalMode mode);
// Strict: exactly "basic" or "pro".
std::optional<WorkPersonalMode> workPersonalModeFromString(const QString &raw);

} // namespace zarvo
