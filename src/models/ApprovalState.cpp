/*
 * Converts an approval state to its text and back; reading is an exact, case-sensitive match, so
 * "Approved" or an empty string gives none.
 */
#include "models/ApprovalState.h"

namespace zarvo {

QString toString(ApprovalState state)
{
    return state == ApprovalState::Approved ? QStringLiteral("approved") : QStringLiteral("pending");
}

std::optional<ApprovalState> approvalStateFromString(const QString &raw)
{
    if (raw == QLatin1String("pending"))
        return ApprovalState::Pending;
    if (raw == QLatin1String("approved"))
        return ApprovalState::Approved;
    return std::nullopt;
}

} // namespace zarvo
