/*
 * Converts the experience mode to its stored text and back; the reverse way tries each mode's own
 * text, so both directions agree and letter case counts.
 */
#include "preferences/AppExperienceMode.h"

namespace zarvo {

QString toString(AppExperienceMode mode)
{
    return mode == AppExperienceMode::ChatterfoldOnly ? QStringLiteral("chatterfold_only")
                                                      : QStringLiteral("full");
}

std::optional<AppExperienceMode> appExperienceModeFromString(const QString &raw)
{
    for (AppExperienceMode mode : kAllAppExperienceModes) {
        if (raw == toString(mode))
            return mode;
    }
    return std::nullopt;
}

} // namespace zarvo
