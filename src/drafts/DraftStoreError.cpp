/*
 * Builds the user-facing sentence for a failed draft operation from its kind and the fields that
 * the matching factory filled in.
 */
#include "drafts/DraftStoreError.h"

namespace zarvo {

QString DraftStoreError::description() const
{
    switch (kind) {
    case Kind::DraftNotFound:
        return QStringLiteral("Draft %1 not found in either watched directory").arg(id);
    case Kind::PlatformMismatch:
        // The three-argument arg() substitutes in a single pass, so a "%2" inside the id stays
        // literal text.
        return QStringLiteral("Draft %1 is a %2 draft; cannot perform %3")
            .arg(id, toString(actualPlatform), operation);
    case Kind::EmptyBody:
        return QStringLiteral("Draft %1 body cannot be empty").arg(id);
    case Kind::DraftBusy:
        return QStringLiteral("Draft %1 is being sent or changed; try again after it finishes").arg(id);
    case Kind::InvalidDraftID:
        return QStringLiteral("Draft has an invalid identifier and cannot be changed");
    case Kind::EmptyRecipient:
        return QStringLiteral("Recipient cannot be empty");
    // Empty if the error was built through make() alone, since only fileSystem() fills detail.
    case Kind::FileSystem:
        return detail;
    case Kind::InvalidGroupTarget:
        return groupTarget.description();
    case Kind::ReplacedWhileSending:
        return QStringLiteral(
            "Draft %1 was replaced while it was being sent; the new version was not sent and stays pending "
            "for review")
            .arg(id);
    }
    // Reached only by a value outside the enumerators.
    return detail;
}

} // namespace zarvo
