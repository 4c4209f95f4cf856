#pragma once

#include "aiclient/LLMVendorHosts.h"
#include "aiclient/VadivozArireLLMError.h"
#include "preferences/VadivozArireProvider.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <optional>

namespace zarvo {

class LLMUsageReporting;
struct LLMRequestClient;

// The texting style's language-model client: a plain value built for one generation or
// revision run. Its calls block the run's background task, one at a time, and are never
// retried. Idle timeout 300 s, whole transfer 900 s.
struct VadivozArireLLMClient {
    VadivozArireProvider provider = VadivozArireProvider::Anthropic;
    QString apiKey;
    QString modelID;
    bool includeIdentityHints = false; // read by the prompt building only
    LLMUsageReporting *recorder = nullptr; // none: nothing is recorded
    std::optional<QUuid> runID;
    int generationChunkSize = 4;
    LLMVendorHosts hosts;

    static constexpr int kGenerationAnthropicMaxTokens = 5000;
    static constexpr int kGenerationOpenAIMaxTokens = 3500;
    static constexpr int kRevisionAnthropicMaxTokens = 2500;

    // The system text of every texting-style call.
    static QString systemText();

    [[nodiscard]] LLMResult<QString> anthropicText(const QString &prompt, int maxTokens) const;
    [[nodiscard]] LLMResult<QString> openAIText(const QString &prompt, std::optional<int> maxTokens) const;

    [[nodiscard]] QByteArray anthropicRequestBody(const QString &prompt, int maxTokens) const;
    // Without "max_output_tokens", which the caller adds when it has a limit.
    [[nodiscard]] QByteArray openAIRequestBody(const QString &prompt) const;

    [[nodiscard]] static LLMResult<QString> extractAnthropicText(const QByteArray &body);
    [[nodiscard]] static LLMResult<QString> extractOutputText(const QByteArray &body);
    [[nodiscard]] static QString errorMessage(
        const QByteArray &body, const QString &providerName, int statusCode);

    // The line a failed texting-style run shows.
    [[nodiscard]] static QString userFacingError(const VadivozArireLLMError &error);

    // The texting-style lab's form of the request layer, for tests and the other operations.
    [[nodiscard]] LLMRequestClient requestClient() const;
};

} // namespace zarvo
