#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zarvo {

// The unambiguous text that digests and approval tags are computed over: each element is
// written as its length in UTF-8 bytes (decimal), ":", and the element itself, and the
// written elements are joined with "|". Because every element carries its own length, an
// element that contains "|" or ":" cannot be confused with two elements.
//
//     ["ab", "", "é|x"]  ->  "2:ab|0:|4:é|x"
namespace CanonicalJoin {

// The joined text as UTF-8 bytes, ready to hash or sign.
[[nodiscard]] QByteArray join(const QStringList &elements);

} // namespace CanonicalJoin
} // namespace zarvo
