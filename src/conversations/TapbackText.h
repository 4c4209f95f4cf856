#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// The words shown for a tapback that has no text of its own, by its associated_message_type:
// 2000-2999 add a reaction, 3000-3999 remove one, the kind being the type modulo 1000.
namespace TapbackText {

// "Loved a message", "Removed liked reaction", ...; nothing for an absent type or one outside
// 2000-3999.
[[nodiscard]] std::optional<QString> fallback(std::optional<qint64> type);

// The kind word: "Loved", "Liked", "Disliked", "Laughed at", "Emphasized", "Questioned",
// "Reacted with emoji" for kinds 0-6, "Reacted" for any other.
[[nodiscard]] QString kindWord(int kind);

} // namespace TapbackText
} // namespace zarvo
