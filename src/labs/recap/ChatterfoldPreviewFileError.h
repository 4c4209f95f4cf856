#pragma once

#include <QString>

namespace zarvo {

// Why a card file request was refused or could not be written. The bridge replies with the case
// name of a write failure ("writeFailed") and "invalid_payload" for every other case.
enum class ChatterfoldPreviewFileError {
    invalidAction,
    invalidFilename,
    invalidMimeType,
    invalidBase64,
    payloadTooLarge,
    writeFailed,
};

// The case name, e.g. "writeFailed".
[[nodiscard]] QString toString(ChatterfoldPreviewFileError error);

} // namespace zarvo
