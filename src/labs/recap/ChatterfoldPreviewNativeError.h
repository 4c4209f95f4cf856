#pragma once

#include "labs/recap/ChatterfoldPreviewFileError.h"

#include <QString>
#include <variant>

namespace zarvo {

// Why the toolbar's share or export of the card on screen failed.
enum class ChatterfoldPreviewNativeError {
    missingWebView,
    missingSnapshotAPI,
    invalidMetadata,
    invalidRect,
    snapshotFailed,
    pngEncodingFailed,
};

// Any failure of the native path: one of its own, a file error, or another error's text (the
// view's own grab error).
using ChatterfoldPreviewFailure = std::variant<ChatterfoldPreviewNativeError, ChatterfoldPreviewFileError, QString>;

// The status line shown for a failure.
[[nodiscard]] QString chatterfoldPreviewFailureMessage(const ChatterfoldPreviewFailure &failure);

} // namespace zarvo
