/*
 * Puts a deep read error into words twice: as the sentence the panel shows, and as that sentence
 * behind a fixed kind name for sorting into analytics categories.
 */
#include "labs/deepread/DeepReadError.h"

#include "platform/PlatformWording.h"

namespace zarvo {

QString DeepReadError::userFacingText() const
{
    switch (kind) {
    case Kind::SqliteOpen:
        return QStringLiteral("Could not read Messages. ")
            + PlatformWording::messagesDatabaseAccessCheckHint() + message;
    case Kind::SqlitePrepare:
        return QStringLiteral("Could not scan Messages. ") + message;
    case Kind::ChatDbMissing:
        return QStringLiteral("Messages database not found.");
    case Kind::NoAPIKey:
        return QStringLiteral("Add a Claude or ChatGPT API key in Settings first.");
    case Kind::NotEnoughHistory:
        return QStringLiteral("Not enough message history for a deep read yet.");
    case Kind::InvalidResponse:
        return QStringLiteral("The model returned an unreadable response. Try regenerating.");
    // The client's own text is shown unchanged, without a prefix.
    case Kind::ApiError:
    case Kind::Transport:
        return message;
    }
    return message;
}

QString DeepReadError::description() const
{
    // An open refused is the access failure the analytics categories know by this name.
    static const char *const names[] = { "chatdb_open_failed", "sqlitePrepare", "chatDbMissing", "noAPIKey",
        "notEnoughHistory", "invalidResponse", "apiError", "transport" };
    // The kind's numeric value indexes the table, so the names must stay in the order of the Kind
    // enumerators: SqliteOpen is 0 and gives the first name. A new kind needs its name at the same
    // position.
    return QString::fromLatin1(names[int(kind)]) + QStringLiteral(": ") + userFacingText();
}

} // namespace zarvo
