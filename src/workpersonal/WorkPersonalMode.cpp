/*
 * Converts the mode to its stored word and back.
 */
#include "workpersonal/WorkPersonalMode.h"

namespace zarvo {

QString toString(WorkPersonalMode mode)
{
    return mode == WorkPersonalMode::Pro ? QStringLiteral("pro") : QStringLiteral("basic");
}

std::optional<WorkPersonalMode> workPersonalModeFromString(const QString &raw)
{
    if (raw == QLatin1String("basic"))
        return WorkPersonalMode::Basic;
    if (raw == QLatin1String("pro"))
        return WorkPersonalMode::Pro;
    // None lets the caller report a bad word; WorkPersonalDocument::decode turns it into an error.
    return std::nullopt;
}

} // namespace zarvo
