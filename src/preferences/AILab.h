#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// The features that call a language model with the user's own API key. The raw values form
// user-defaults keys and are stored in usage records: they never change.
enum class AILab {
    TextingStyle, // "textingStyle"
    DontGhost, // "dontGhost"
    Eq, // "eq"
    WorkPersonal, // "workPersonal"
    DeepRead, // "deepRead"
};

inline constexpr std::array<AILab, 5> kAllAILabs { AILab::TextingStyle, AILab::DontGhost, AILab::Eq,
    AILab::WorkPersonal, AILab::DeepRead };

QString toString(AILab lab);

// Exactly one of the five raw values; anything else is none.
std::optional<AILab> aiLabFromString(const QString &raw);

} // namespace zarvo
