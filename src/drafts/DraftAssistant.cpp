/*
 * Maps each assistant to its display name and to the handler ids accepted for it.
 */
#include "drafts/DraftAssistant.h"

namespace zarvo {

QString displayName(DraftAssistant assistant)
{
    switch (assistant) {
    case DraftAssistant::Claude:
        return QStringLiteral("Claude");
    case DraftAssistant::Codex:
        return QStringLiteral("Codex");
    }
    // Reached only by a value outside the enum, which gets an empty name.
    return {};
}

QSet<QString> allowedHandlerIDs(DraftAssistant assistant)
{
    switch (assistant) {
    case DraftAssistant::Claude:
        return { QStringLiteral("com.anthropic.claudefordesktop") };
    case DraftAssistant::Codex:
        return { QStringLiteral("com.openai.codex") };
    }
    // An empty set accepts no handler, so an unknown value matches no app.
    return {};
}

} // namespace zarvo
