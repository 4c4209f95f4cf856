#pragma once

#include "models/Platform.h"

#include <QString>

namespace zarvo {

// The key that names one person on one platform in every per-person map of the Work/Personal
// filter.
namespace WorkPersonalKeys {

// "person|", the platform word ("imessage" or "whatsapp"), "|", then the handle with white space
// and line breaks trimmed from both ends and lower-cased. Nothing else is normalised: the same
// number written with and without its country prefix gives two keys.
[[nodiscard]] QString personKey(Platform platform, const QString &handle);

} // namespace WorkPersonalKeys
} // namespace zarvo
