/*
 * Sends one Deep Read prompt through the shared request client and turns the outcome into a
 * DeepReadResult. complete fills a fresh LLMRequestClient from its own fields on each call, and a
 * local forwarder passes answered requests to the usage reporter with status Ok. Error kinds are
 * folded into three outcomes: API error, transport failure or invalid response.
 */
#include "labs/deepread/DeepReadLLMClient.h"

#include "aiclient/LLMFeatureProfile.h"
#include "aiclient/LLMRequestClient.h"
#include "aiclient/LLMUsageReporting.h"
#include "aiusage/AIUsageReporter.h"

namespace zarvo {

namespace {

// Hands every answered request to the usage ledger, priced, on the main thread.
class UsageForwarder final : public LLMUsageReporting {
public:
    explicit UsageForwarder(AIUsageRecording *recorder)
        : m_recorder(recorder)
    {
    }
    void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID) override
    {
        AIUsageReporter::report(m_recorder, lab, provider, modelID, responseRoot, runID, AIUsageStatus::Ok);
    }

private:
    AIUsageRecording *m_recorder;
};

} // namespace

DeepReadResult<QString> DeepReadLLMClient::complete(const QString &prompt, int maxTokens) const
{
    // Declared before client, which holds a bare pointer to it, so it outlives the request.
    UsageForwarder usage(recorder);
    LLMRequestClient client;
    client.feature = LLMFeatureProfile::forLab(AILab::DeepRead);
    client.provider = provider;
    client.apiKey = apiKey;
    client.modelID = modelID;
    client.usage = recorder ? &usage : nullptr;
    client.hosts = hosts;

    const LLMResult<QString> reply = client.send(prompt, maxTokens);
    if (reply.ok())
        return *reply.value;
    const VadivozArireLLMError &error = *reply.error;
    switch (error.kind) {
    case VadivozArireLLMError::Kind::ApiError:
        return DeepReadError::apiError(error.message);
    // A timeout is reported as a transport error; the fixed text fills in only when the error
    // carries no message.
    case VadivozArireLLMError::Kind::TimedOut:
        return DeepReadError::transport(
            error.message.isEmpty() ? QStringLiteral("The request timed out.") : error.message);
    case VadivozArireLLMError::Kind::Transport:
        return DeepReadError::transport(error.message);
    default:
        return DeepReadError::invalidResponse();
    }
}

} // namespace zarvo
