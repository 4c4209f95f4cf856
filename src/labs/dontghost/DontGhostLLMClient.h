#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "labs/dontghost/DontGhostError.h"
#include "labs/dontghost/DontGhostSuggestion.h"
#include "preferences/VadivozArireProvider.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zarvo {

class AIUsageRecording;

// The AI triage of one batch of at most 50 candidate threads: one request to the user's own
// model, through the shared request layer, which decides for each thread whether a nudge is
// worth showing and why. The model filters and explains; it never changes a thread's kind and
// never writes a reply. A plain value built for one scan; blocks its (background) thread.
struct DontGhostLLMClient {
    VadivozArireProvider provider = VadivozArireProvider::Anthropic;
    QString apiKey;
    QString modelID;
    AIUsageRecording *recorder = nullptr; // none: nothing is recorded
    std::optional<QUuid> runID;
    LLMVendorHosts hosts;

    static constexpr int kBatchSize = 50;
    static constexpr int kMaxTokens = 2500;
    static constexpr int kMessagesPerThread = 8;

    // The suggestions to surface, in input order, with the model's reason and confidence.
    [[nodiscard]] DontGhostResult<QList<DontGhostSuggestion>> classifyBatch(
        const QList<DontGhostSuggestion> &batch) const;

    // The instruction text followed directly by the thread array.
    [[nodiscard]] static QString prompt(const QList<DontGhostSuggestion> &batch);
    [[nodiscard]] static QString instructionText();
    // The thread objects, pretty-printed with sorted keys; "[]" when they cannot be written.
    [[nodiscard]] static QString threadsJSON(const QList<DontGhostSuggestion> &batch);
};

} // namespace zarvo
