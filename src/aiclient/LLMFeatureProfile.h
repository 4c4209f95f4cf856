#pragma once

#include "preferences/AILab.h"

#include <QString>
#include <optional>

namespace zarvo {

// What one AI feature's calls have of their own; every other rule of a call is the same for
// all five features.
struct LLMFeatureProfile {
    AILab lab = AILab::TextingStyle;
    QString systemText;
    // The token limit sent when a call gives none of its own (the texting style gives its own
    // per call, and none for an OpenAI revision).
    int defaultMaxTokens = 0;
    int requestTimeoutMs = 0; // longest wait without data
    std::optional<int> totalTimeoutMs; // longest whole transfer; none: no cap of its own
    // The texting style reads replies strictly and names the status in its error texts; the
    // other features use the plain forms (see LLMReply).
    bool strictReplies = false;
    // An OpenAI call without a limit of its own sends none (the texting style's revisions).
    bool openAILimitOptional = false;

    [[nodiscard]] static LLMFeatureProfile forLab(AILab lab);
};

} // namespace zarvo
