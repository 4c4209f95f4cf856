#pragma once

#include "labs/deepread/DeepReadInsights.h"

#include <QString>
#include <optional>

namespace zarvo {

// The file of the last insights, "<storage home>/.orrin-mcp/chatterfold-deep-read.json".
// Reading never fails towards the caller and never touches the file: a missing, unreadable or
// undecodable file reads as none and stays where it is until the next successful run replaces
// it. Blocking; the controller reads it once as it is created and writes it on its worker.
namespace DeepReadCacheFile {

inline constexpr const char *kFileName = "chatterfold-deep-read.json";

[[nodiscard]] QString defaultPath();

[[nodiscard]] std::optional<DeepReadInsights> load(const QString &path);

// Pretty-printed with sorted keys, written atomically with mode 0600 (parents made as needed).
// Failures are ignored.
void store(const DeepReadInsights &insights, const QString &path);

} // namespace DeepReadCacheFile
} // namespace zarvo
