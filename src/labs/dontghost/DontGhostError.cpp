/*
 * Turns an error's kind and detail into the sentence shown to the user and the type name used in
 * logs. Database errors put the detail after a fixed sentence, while vendor and transport errors
 * show it alone.
 */
#include "labs/dontghost/DontGhostError.h"

#include "platform/PlatformWording.h"

namespace zarvo {

QString DontGhostError::userFacingText() const
{
    switch (kind) {
    case Kind::SqliteOpen:
        return QStringLiteral("Could not read Messages. ")
            + PlatformWording::messagesDatabaseAccessCheckHint() + detail;
    case Kind::SqlitePrepare:
        return QStringLiteral("Could not scan Messages. ") + detail;
    case Kind::ChatDbMissing:
        return QStringLiteral("Messages database not found.");
    case Kind::NoAPIKey:
        return QStringLiteral("Add a Claude or ChatGPT API key in Settings first.");
    case Kind::NoStyleGuide:
        return QStringLiteral("Build Texting Style first.");
    case Kind::InvalidResponse:
        return QStringLiteral("The model returned an unreadable response.");
    case Kind::APIError:
    case Kind::Transport:
        return detail;
    }
    // Each kind returns inside the switch, so a new one without a case would show its bare detail.
    return detail;
}

QString DontGhostError::typeName() const
{
    // Kinds not listed here share the general name.
    switch (kind) {
    case Kind::APIError:
        return QStringLiteral("DontGhostLLMClient.APIError");
    case Kind::Transport:
        return QStringLiteral("URLError");
    default:
        return QStringLiteral("DontGhostError");
    }
}

} // namespace zarvo
