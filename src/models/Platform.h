#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The messaging platform a draft, thread, priority flag or automation belongs to.
// A record without a platform is an iMessage record wherever the platform matters.
enum class Platform { IMessage, WhatsApp };

inline constexpr std::array<Platform, 2> kAllPlatforms { Platform::IMessage, Platform::WhatsApp };

// "imessage" or "whatsapp".
QString toString(Platform platform);

// Exactly "imessage" or "whatsapp"; anything else is none.
std::optional<Platform> platformFromString(const QString &raw);

// The name shown to people: "iMessage" or "WhatsApp".
QString displayName(Platform platform);

} // namespace zarvo
