#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// Whether the user has approved a draft: "pending" or "approved".
enum class ApprovalState { Pending, Approved };

QString toString(ApprovalState state);
// Exactly one of the two raw values; anything else is none.
std::optional<ApprovalState> approvalStateFromString(const QString &raw);

} // namespace zarvo
