#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The surface of the Claude desktop app that receives a handed-off prompt.
// (Kept here until the draft and sending area has a home of its own; it belongs there.)
enum class ClaudeTarget {
    Cowork, // "cowork"
    Chat, // "chat"
};

inline constexpr std::array<ClaudeTarget, 2> kAllClaudeTargets { ClaudeTarget::Cowork, ClaudeTarget::Chat };

QString toString(ClaudeTarget target);

// Exactly "cowork" or "chat"; anything else is none.
std::optional<ClaudeTarget> claudeTargetFromString(const QString &raw);

} // namespace zarvo
