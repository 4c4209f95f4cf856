/*
 * Maps each reason an attachment could not be prepared to a fixed sentence that needs no further
 * data.
 */
#include "drafts/IMessageAttachmentPreparationError.h"

namespace zarvo {

QString userText(IMessageAttachmentPreparationError error)
{
    switch (error) {
    case IMessageAttachmentPreparationError::InvalidSnapshot:
        return QStringLiteral("The staged attachment is missing or is no longer a regular managed file. "
                              "Discard and stage it again.");
    // Covers a failed read of the staged file as well as a size or SHA-256 mismatch.
    case IMessageAttachmentPreparationError::ChangedSnapshot:
        return QStringLiteral("The staged attachment no longer matches the image you reviewed. "
                              "Discard and stage it again.");
    case IMessageAttachmentPreparationError::SpoolUnavailable:
        return QStringLiteral("Zarvo could not create a protected attachment handoff, so nothing was sent.");
    }
    return {};
}

} // namespace zarvo
