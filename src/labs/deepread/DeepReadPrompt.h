#pragma once

#include "labs/deepread/DeepReadStats.h"

#include <QString>

namespace zarvo {

// What the model is sent: a fixed instruction followed directly by the statistics document.
namespace DeepReadPrompt {

// The 25 instruction lines, each ended by a line break (the last is "Stats:").
[[nodiscard]] QString instructionText();
// The instruction text immediately followed by statsJSON(stats).
[[nodiscard]] QString prompt(const DeepReadStats &stats);
// The statistics as one JSON object, pretty-printed with sorted snake-case keys; absent
// optionals are left out. "{}" when it cannot be written.
[[nodiscard]] QString statsJSON(const DeepReadStats &stats);

} // namespace DeepReadPrompt
} // namespace zarvo
