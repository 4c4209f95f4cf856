#pragma once

#include <QString>
#include <QStringList>

namespace zarvo {

// The sorter's file name and hex readout: a stable place-name codename of a list of strings
// (64-bit FNV-1a over the UTF-8 bytes, a 0x1F after each string, modulo the 25 names) and a
// six-digit code of a text (32-bit FNV-1a, low 24 bits).
namespace LumonRefinementCodename {

[[nodiscard]] const QStringList &names();
// "Minsk" for an empty list.
[[nodiscard]] QString codename(const QStringList &strings);
// "0x" and six upper-case hexadecimal digits; "0x1C9DC5" for the empty text.
[[nodiscard]] QString hexReadout(const QString &text);

} // namespace LumonRefinementCodename
} // namespace zarvo
