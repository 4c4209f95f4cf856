#pragma once

#include <QString>

namespace zarvo {

// The shapes of WhatsApp chat ids as they appear in handles (the suffixes themselves are
// ContactAvatarStore's).
namespace WhatsAppHandle {

// True when the handle, trimmed of white space and line breaks at both ends, ends with the
// group-id suffix. The comparison is exact: no case folding.
[[nodiscard]] bool isGroupId(const QString &handle);

// True when the handle ends with the personal-id suffix, compared as given.
[[nodiscard]] bool hasUserIdSuffix(const QString &handle);

} // namespace WhatsAppHandle
} // namespace zarvo
