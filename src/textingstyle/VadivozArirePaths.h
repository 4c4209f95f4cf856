#pragma once

#include <QString>

namespace zarvo {

// The voice folder, <storage home>/.orrin-mcp/voice, with one folder per profile named by its
// id; the companion MCP backend reads the same layout. Computed afresh on every call.
namespace VadivozArirePaths {

[[nodiscard]] QString voiceRoot();
[[nodiscard]] QString baseDirectory();
// <voice root>/<profile id>, or the base folder for "base".
[[nodiscard]] QString profileDirectory(const QString &profileID);

inline constexpr const char *kFingerprintFile = "fingerprint.json";
inline constexpr const char *kVoiceFile = "VOICE.md";
inline constexpr const char *kGuideFile = "GUIDE.md";

} // namespace VadivozArirePaths
} // namespace zarvo
