#pragma once

#include <QString>

namespace zarvo {

// The square badge of a person row: initials and a tint picked from the name alone. Pure.
namespace BirthdayAvatarStyle {

// 0 yellow, 1 blue, 2 orange: h = h * 31 + each Unicode scalar, wrapping on overflow; the
// absolute value modulo 3. The one value without a positive counterpart picks 0.
[[nodiscard]] int paletteIndex(const QString &name);
// The first character of each of the first two words (split at spaces only), upper-cased; "?"
// when there are none.
[[nodiscard]] QString initials(const QString &name);

} // namespace BirthdayAvatarStyle
} // namespace zarvo
