/*
 * Maps the compose modes to their raw text, label and symbol name, and raw text back to a mode.
 */
#include "compose/ComposeMode.h"

namespace zarvo {

QString toString(ComposeMode mode)
{
    return mode == ComposeMode::Scheduled ? QStringLiteral("scheduled") : QStringLiteral("draft");
}

// The comparison is case-sensitive, so the label "Draft" is not accepted as raw text.
std::optional<ComposeMode> composeModeFromString(const QString &raw)
{
    if (raw == QLatin1String("draft"))
        return ComposeMode::Draft;
    if (raw == QLatin1String("scheduled"))
        return ComposeMode::Scheduled;
    return std::nullopt;
}

QString label(ComposeMode mode)
{
    return mode == ComposeMode::Scheduled ? QStringLiteral("Scheduled") : QStringLiteral("Draft");
}

QString symbol(ComposeMode mode)
{
    return mode == ComposeMode::Scheduled ? QStringLiteral("clock") : QStringLiteral("pencil");
}

} // namespace zarvo
