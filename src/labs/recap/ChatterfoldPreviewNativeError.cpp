/*
 * Reduces a failure to one fixed status sentence, first by the kind of error the variant holds and
 * then, for native errors, by case.
 */
#include "labs/recap/ChatterfoldPreviewNativeError.h"

namespace zarvo {

QString chatterfoldPreviewFailureMessage(const ChatterfoldPreviewFailure &failure)
{
    if (std::holds_alternative<ChatterfoldPreviewFileError>(failure))
        return QStringLiteral("Could not save the PNG.");
    // The error's own text is not shown; the general sentence stands in for it.
    if (std::holds_alternative<QString>(failure))
        return QStringLiteral("Export failed.");
    // The two returns above leave only the native error, so this get matches what the variant
    // holds.
    switch (std::get<ChatterfoldPreviewNativeError>(failure)) {
    case ChatterfoldPreviewNativeError::missingWebView:
        return QStringLiteral("Preview is still loading.");
    case ChatterfoldPreviewNativeError::missingSnapshotAPI:
        return QStringLiteral("Regenerate Chatterfold to enable export.");
    case ChatterfoldPreviewNativeError::invalidMetadata:
    // Unreadable metadata and an unusable rectangle share one sentence.
    case ChatterfoldPreviewNativeError::invalidRect:
        return QStringLiteral("Could not read the current card.");
    case ChatterfoldPreviewNativeError::snapshotFailed:
        return QStringLiteral("Could not capture this card.");
    case ChatterfoldPreviewNativeError::pngEncodingFailed:
        return QStringLiteral("Could not create the PNG.");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("Export failed.");
}

} // namespace zarvo
