/*
 * Turns an error into the sentence the user sees. The two database kinds put the stored message
 * after a fixed lead, Api and Other show it alone, and the remaining kinds ignore it. EQController
 * passes some of these texts to the analytics categorisation, so rewording one may change its
 * category.
 */
#include "labs/eq/EQError.h"

#include "platform/PlatformWording.h"

namespace zarvo {

QString EQError::userFacingText() const
{
    switch (kind) {
    case Kind::SqliteOpen:
        return QStringLiteral("Could not read Messages. ") + PlatformWording::messagesDatabaseAccessCheckHint() + message;
    case Kind::SqlitePrepare:
        return QStringLiteral("Could not scan Messages. ") + message;
    case Kind::ChatDbMissing:
        return QStringLiteral("Messages database not found.");
    case Kind::NoAPIKey:
        return QStringLiteral("Add a Claude or ChatGPT API key in Settings first.");
    case Kind::NoPerson:
        return QStringLiteral("Choose a person first.");
    case Kind::NoMessages:
        return QStringLiteral("No readable messages found for that thread.");
    case Kind::InvalidResponse:
        return QStringLiteral("The model returned an unreadable response.");
    case Kind::Api:
    case Kind::Other:
        return message;
    }
    return message;
}

} // namespace zarvo
