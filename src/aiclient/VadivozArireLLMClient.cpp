/*
 * Ties the texting-style lab to the shared request and reply layers, adding no transport or
 * parsing of its own. A send starts with requestClient(), which copies this value's settings into
 * an LLMRequestClient; the vendor method then fixes the provider and calls send(). The body
 * builders and reply readers forward to the same layers without sending anything.
 * userFacingError() turns a failed result into the line to show.
 */
#include "aiclient/VadivozArireLLMClient.h"

#include "aiclient/LLMReply.h"
#include "aiclient/LLMRequestClient.h"

namespace zarvo {

QString VadivozArireLLMClient::systemText()
{
    return LLMFeatureProfile::forLab(AILab::TextingStyle).systemText;
}

LLMRequestClient VadivozArireLLMClient::requestClient() const
{
    LLMRequestClient client;
    // The same lab profile that systemText() reads, so the body builders below and a real send
    // start from one source.
    client.feature = LLMFeatureProfile::forLab(AILab::TextingStyle);
    client.provider = provider;
    client.apiKey = apiKey;
    client.modelID = modelID;
    client.usage = recorder;
    client.runID = runID;
    client.hosts = hosts;
    return client;
}

LLMResult<QString> VadivozArireLLMClient::anthropicText(const QString &prompt, int maxTokens) const
{
    LLMRequestClient client = requestClient();
    // Replaces the copied provider, so the method picks the vendor whatever the field says. The
    // key and model ID stay as copied and must belong to this vendor.
    client.provider = VadivozArireProvider::Anthropic;
    return client.send(prompt, maxTokens);
}

LLMResult<QString> VadivozArireLLMClient::openAIText(
    const QString &prompt, std::optional<int> maxTokens) const
{
    LLMRequestClient client = requestClient();
    client.provider = VadivozArireProvider::OpenAI;
    return client.send(prompt, maxTokens);
}

QByteArray VadivozArireLLMClient::anthropicRequestBody(const QString &prompt, int maxTokens) const
{
    return LLMRequestClient::anthropicRequestBody(modelID, maxTokens, systemText(), prompt);
}

QByteArray VadivozArireLLMClient::openAIRequestBody(const QString &prompt) const
{
    return LLMRequestClient::openAIRequestBody(modelID, systemText(), prompt, std::nullopt);
}

LLMResult<QString> VadivozArireLLMClient::extractAnthropicText(const QByteArray &body)
{
    return LLMReply::anthropicText(body);
}

LLMResult<QString> VadivozArireLLMClient::extractOutputText(const QByteArray &body)
{
    return LLMReply::openAIText(body);
}

QString VadivozArireLLMClient::errorMessage(
    const QByteArray &body, const QString &providerName, int statusCode)
{
    return LLMReply::errorMessage(body, providerName, statusCode);
}

QString VadivozArireLLMClient::userFacingError(const VadivozArireLLMError &error)
{
    using Kind = VadivozArireLLMError::Kind;
    switch (error.kind) {
    case Kind::TimedOut:
        return QStringLiteral(
            "The model request timed out. Try again; Texting Style now generates in smaller batches.");
    case Kind::ApiError:
        return error.message;
    case Kind::InvalidResponse:
        return QStringLiteral("The model returned an unreadable response.");
    case Kind::NoGuides:
        return QStringLiteral("The model response did not include a usable style guide.");
    case Kind::NoProfiles:
        return QStringLiteral("Build the local style first.");
    case Kind::Transport:
        return error.message;
    }
    // Reached only if kind holds a value outside the enumerators, since each listed case returns.
    return error.message;
}

} // namespace zarvo
