#pragma once

#include "textingstyle/VadivozArireProfile.h"

#include <QString>

namespace zarvo::VadivozArireBuilder {

// VOICE.md of a profile: its numbers in plain sentences, then drafting defaults for an AI
// client; ends with one line feed.
[[nodiscard]] QString renderVoice(const VadivozArireProfile &profile);

// The whole percentage of a share, halves away from zero, with "%".
[[nodiscard]] QString percentLabel(double share);

// "<prefix>token (count), token (count)"; empty for no tokens.
[[nodiscard]] QString tokenList(const QList<VadivozArireProfile::TokenCount> &tokens, const QString &prefix);

} // namespace zarvo::VadivozArireBuilder
