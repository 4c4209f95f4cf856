/*
 * Words the one-line notice for a finished prompt hand-off, naming the assistant where the outcome
 * concerns its app.
 */
#include "drafts/HandoffOutcome.h"

namespace zarvo {

QString message(HandoffOutcome outcome, DraftAssistant assistant)
{
    const QString name = displayName(assistant);
    switch (outcome) {
    case HandoffOutcome::CopiedToClipboard:
        return QStringLiteral("Prompt copied to clipboard");
    case HandoffOutcome::UnrecognizedApp:
        return QStringLiteral("Unrecognized ") + name
            + QStringLiteral(" app \u2014 prompt copied to clipboard, not opened");
    case HandoffOutcome::Opened:
        return QStringLiteral("Opening ") + name;
    }
    // An outcome outside the enumerators yields a null string.
    return {};
}

} // namespace zarvo
