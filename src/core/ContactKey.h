#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace zarvo {

// The key by which a person is known across the message databases, the address book and the
// drafts, made from any of their handles. Pure.
namespace ContactKey {

inline constexpr const char *kWhatsAppUserSuffix = "@s.whatsapp.net";
inline constexpr const char *kWhatsAppGroupSuffix = "@g.us";

// The characters of the text that are numbers, by code point, in order.
[[nodiscard]] QString numberCharacters(QStringView text);
// Whether a trimmed handle is a WhatsApp group id, or a WhatsApp user id.
[[nodiscard]] bool isWhatsAppGroup(const QString &trimmed);
[[nodiscard]] bool isWhatsAppUser(const QString &trimmed);
// The part of a trimmed handle before its first "@" (all of it when there is none).
[[nodiscard]] QStringView beforeFirstAt(const QString &trimmed);

// The handle trimmed of white space:
// - empty, or a WhatsApp group id: none;
// - a WhatsApp user id: the last ten number characters of the part before the first "@"
//   (all of them when fewer; none when there are none);
// - any other text with "@": the trimmed handle in lower case;
// - otherwise the last ten number characters (none when there are none).
// Number characters are those Unicode counts as numbers, kept as written.
[[nodiscard]] std::optional<QString> canonical(const QString &handle);

} // namespace ContactKey
} // namespace zarvo
