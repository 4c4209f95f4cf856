/*
 * Gives each file error a text spelled exactly like its enumerator, so renaming one means changing
 * the other.
 */
#include "labs/recap/ChatterfoldPreviewFileError.h"

namespace zarvo {

QString toString(ChatterfoldPreviewFileError error)
{
    switch (error) {
    case ChatterfoldPreviewFileError::invalidAction:
        return QStringLiteral("invalidAction");
    case ChatterfoldPreviewFileError::invalidFilename:
        return QStringLiteral("invalidFilename");
    case ChatterfoldPreviewFileError::invalidMimeType:
        return QStringLiteral("invalidMimeType");
    case ChatterfoldPreviewFileError::invalidBase64:
        return QStringLiteral("invalidBase64");
    case ChatterfoldPreviewFileError::payloadTooLarge:
        return QStringLiteral("payloadTooLarge");
    case ChatterfoldPreviewFileError::writeFailed:
        return QStringLiteral("writeFailed");
    }
    // The switch has no default label, so compilers that check enum switches can report a
    // forgotten case; a value outside the enum gives a null string.
    return {};
}

} // namespace zarvo
