#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace zarvo {

// The WhatsApp id an automation's recipient handle sends to; the editor's warning, its save check
// and the controller all ask this one rule.
namespace WhatsAppRecipient {

inline constexpr const char *kUserSuffix = "@s.whatsapp.net";
inline constexpr const char *kGroupSuffix = "@g.us";
inline constexpr const char *kLidSuffix = "@lid";

// A handle that is already a WhatsApp id (user, group or "@lid") passes trimmed; any other handle
// with "@" (an e-mail address) has none. Otherwise its decimal digits, of any script, become ASCII
// digits (another numeric character such as "½" makes the handle unusable): fewer than 10 give
// none; exactly 10 are a national number that gets the country code 1 only where the region uses
// the North American numbering plan (elsewhere it could be a stranger's number: none); more are
// taken as they stand. The id is the digits and the user suffix.
[[nodiscard]] std::optional<QString> whatsappJID(
    const QString &handle, QLocale::Territory region = QLocale().territory());

// Why a handle has no WhatsApp id, in the editor's words; nothing when it has one (or is empty).
[[nodiscard]] std::optional<QString> refusal(
    const QString &handle, QLocale::Territory region = QLocale().territory());

// Whether ten-digit numbers of the region are North American numbers without their "1".
[[nodiscard]] bool usesNorthAmericanNumbering(QLocale::Territory region);

} // namespace WhatsAppRecipient
} // namespace zarvo
