/*
 * Turns one prompt into a reply text or an `EQError` by filling a shared request client from the
 * fields of `EQLLMClient`. `send` chooses a vendor method from `provider`; both vendor methods end
 * in `call` and differ only in the provider they pass. Usage of an answered request goes to the
 * recorder through a small adapter that lives on the stack of that call.
 */
#include "labs/eq/EQLLMClient.h"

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

EQResult<QString> call(const EQLLMClient &self, VadivozArireProvider provider, const QString &prompt, int maxTokens)
{
    // Declared before the client, which holds a pointer to it: locals are destroyed in reverse
    // order, so the adapter outlives the client.
    UsageForwarder usage(self.recorder);
    LLMRequestClient client;
    client.feature = LLMFeatureProfile::forLab(AILab::Eq);
    client.provider = provider;
    client.apiKey = self.apiKey;
    client.modelID = self.modelID;
    // Without a recorder no adapter is handed over, so `reportAnswered` is not reached with a null
    // `m_recorder` from here.
    client.usage = self.recorder ? &usage : nullptr;
    client.hosts = self.hosts;

    const LLMResult<QString> reply = client.send(prompt, maxTokens);
    if (reply.ok())
        return *reply.value;
    const VadivozArireLLMError &error = *reply.error;
    // A timeout or transport failure with an empty message gets a fallback text; an API error
    // passes its message on unchanged, and any remaining kind drops it.
    switch (error.kind) {
    case VadivozArireLLMError::Kind::ApiError:
        return EQError::api(error.message);
    case VadivozArireLLMError::Kind::TimedOut:
        return EQError::other(error.message.isEmpty() ? QStringLiteral("The request timed out.") : error.message);
    case VadivozArireLLMError::Kind::Transport:
        return EQError::other(error.message.isEmpty() ? QStringLiteral("The network connection was lost.") : error.message);
    default:
        return EQError::invalidResponse();
    }
}

} // namespace

EQResult<QString> EQLLMClient::anthropic(const QString &prompt, int maxTokens) const
{
    return call(*this, VadivozArireProvider::Anthropic, prompt, maxTokens);
}

EQResult<QString> EQLLMClient::openAI(const QString &prompt, int maxTokens) const
{
    return call(*this, VadivozArireProvider::OpenAI, prompt, maxTokens);
}

EQResult<QString> EQLLMClient::send(const QString &prompt, int maxTokens) const
{
    // Any provider other than Anthropic goes to OpenAI, so a new enum value would be sent there
    // too.
    return provider == VadivozArireProvider::Anthropic ? anthropic(prompt, maxTokens) : openAI(prompt, maxTokens);
}

} // namespace zarvo
