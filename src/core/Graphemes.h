#pragma once

#include <QString>

namespace zarvo {

// Counting and cutting text by what a reader sees as one character (a grapheme cluster: an
// emoji with its modifiers, a letter with its accents), never inside one.
namespace Graphemes {

[[nodiscard]] qsizetype count(const QString &text);
// The first `limit` characters of the text (all of it when it has no more).
[[nodiscard]] QString left(const QString &text, qsizetype limit);

} // namespace Graphemes

} // namespace zarvo
