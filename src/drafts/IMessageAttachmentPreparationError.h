#pragma once

#include <QString>

namespace zarvo {

// Why an attachment snapshot could not be handed to Messages; each case carries the sentence the
// send reports.
enum class IMessageAttachmentPreparationError {
    InvalidSnapshot, // not the managed regular file the record names
    ChangedSnapshot, // the file no longer has the reviewed size or content
    SpoolUnavailable, // the protected copy could not be made
};

[[nodiscard]] QString userText(IMessageAttachmentPreparationError error);

} // namespace zarvo
