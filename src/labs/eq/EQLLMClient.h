#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "labs/eq/EQError.h"
#include "preferences/VadivozArireProvider.h"

#include <QString>

namespace zarvo {

class AIUsageRecording;

// Sends one report prompt to the user's own model, through the shared request layer, and gives
// back the reply text (possibly empty; the caller trims and refuses it). One call, no retry, a
// three-minute wait; the usage of an answered call goes to the recorder on the main thread. A
// plain value built for one run; blocks its (background) thread.
struct EQLLMClient {
    VadivozArireProvider provider = VadivozArireProvider::Anthropic;
    QString apiKey;
    QString modelID;
    AIUsageRecording *recorder = nullptr; // none: nothing is recorded
    LLMVendorHosts hosts;

    static constexpr int kMaxTokens = 3000;

    // Errors: `api` with the vendor's message (or "Claude request failed." / "ChatGPT request
    // failed."), `invalidResponse` for a reply without report text, `other` with the transport's
    // description.
    [[nodiscard]] EQResult<QString> anthropic(const QString &prompt, int maxTokens) const;
    [[nodiscard]] EQResult<QString> openAI(const QString &prompt, int maxTokens) const;
    // The call for the client's provider.
    [[nodiscard]] EQResult<QString> send(const QString &prompt, int maxTokens) const;
};

} // namespace zarvo
