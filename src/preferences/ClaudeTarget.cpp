/*
 * Converts the target to its stored text and back, the reverse by comparing with toString for each
 * listed target.
 */
#include "preferences/ClaudeTarget.h"

namespace zarvo {

QString toString(ClaudeTarget target)
{
    return target == ClaudeTarget::Cowork ? QStringLiteral("cowork") : QStringLiteral("chat");
}

std::optional<ClaudeTarget> claudeTargetFromString(const QString &raw)
{
    for (ClaudeTarget target : kAllClaudeTargets) {
        if (raw == toString(target))
            return target;
    }
    return std::nullopt;
}

} // namespace zarvo
