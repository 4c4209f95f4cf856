#pragma once

#include <QString>

namespace zarvo {

// The initials on the Work/Personal badges: the first character of each of the first two
// pieces of the title (split at white space, "-" and "_"), upper-cased; with no pieces, the
// title's first two characters upper-cased.
[[nodiscard]] QString workPersonalMonogram(const QString &title);

} // namespace zarvo
