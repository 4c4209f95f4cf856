#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "labs/deepread/DeepReadError.h"
#include "preferences/VadivozArireProvider.h"

#include <QString>

namespace zarvo {

class AIUsageRecording;

// Deep Read's call to the user's own model, through the shared request layer: 1500 output
// tokens, 180 s without data, no retry, usage recorded under the Deep Read lab. A plain value
// built for one run; blocks its (background) thread.
struct DeepReadLLMClient {
    VadivozArireProvider provider = VadivozArireProvider::Anthropic;
    QString apiKey;
    QString modelID;
    AIUsageRecording *recorder = nullptr; // none: nothing is recorded
    LLMVendorHosts hosts;

    static constexpr int kMaxTokens = 1500;

    // The reply text (empty when the reply holds none), or why there is none: the vendor's
    // message or "Claude request failed." / "ChatGPT request failed." for a failure status,
    // invalidResponse for a reply that cannot be read.
    [[nodiscard]] DeepReadResult<QString> complete(const QString &prompt, int maxTokens = kMaxTokens) const;
};

} // namespace zarvo
