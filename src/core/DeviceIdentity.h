#pragma once

#include <QString>
#include <optional>

namespace zarvo {

// A stable identifier for this computer, kept in "device.json" in the hidden data folder of the
// storage home. A staged draft may name the computer allowed to send it; the send pipeline
// compares that name with localDeviceID().
namespace DeviceIdentity {

inline constexpr const char *kFileName = "device.json";

// This computer's id: read from the file, or created and stored when there is none, then kept
// for the rest of the process. Nothing when it can neither be read nor created (a foreign,
// group- or world-accessible, linked, malformed or wrong-version file is never repaired).
[[nodiscard]] std::optional<QString> localDeviceID();

// 8 to 64 characters, each an ASCII letter, an ASCII digit or "-".
[[nodiscard]] bool isValidDeviceID(const QString &id);

// <storage root>/.orrin-mcp/device.json
[[nodiscard]] QString filePath();

// Forgets the cached id, so that the next call reads or creates it again.
void resetCacheForTesting();

} // namespace DeviceIdentity
} // namespace zarvo
