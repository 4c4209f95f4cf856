#pragma once

#include "aiclient/LLMFeatureProfile.h"
#include "aiclient/LLMVendorHosts.h"
#include "aiclient/VadivozArireLLMError.h"
#include "preferences/VadivozArireProvider.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <optional>

namespace zarvo {

class LLMUsageReporting;

// One language-model call of any AI feature, to the vendor the feature's selection names, with
// the user's key: Anthropic's POST /v1/messages or OpenAI's POST /v1/responses. A plain value
// built for one run; calls hold no state between them, block the calling thread (a background
// task, never the main thread) and are never retried. Every answered (2xx) reply whose body is
// an object is handed to the usage reporting before its text is read; transport failures,
// timeouts and other statuses report nothing.
struct LLMRequestClient {
    LLMFeatureProfile feature;
    VadivozArireProvider provider = VadivozArireProvider::Anthropic;
    QString apiKey;
    QString modelID;
    LLMUsageReporting *usage = nullptr; // none: nothing is recorded
    std::optional<QUuid> runID;
    LLMVendorHosts hosts;

    // The reply text. A call without a limit of its own takes the feature's, except an OpenAI
    // call of a feature whose OpenAI limit is optional: that sends no "max_output_tokens".
    [[nodiscard]] LLMResult<QString> send(const QString &prompt, std::optional<int> maxTokens) const;

    // The bodies, compact JSON in UTF-8.
    [[nodiscard]] static QByteArray anthropicRequestBody(
        const QString &modelID, int maxTokens, const QString &systemText, const QString &prompt);
    [[nodiscard]] static QByteArray openAIRequestBody(const QString &modelID, const QString &systemText,
        const QString &prompt, std::optional<int> maxOutputTokens);
};

} // namespace zarvo
