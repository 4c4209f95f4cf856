#pragma once

#include "aiclient/LLMUsageReporting.h"

namespace zarvo {

class AIUsageRecording;

// Hands every answered texting-style request to the usage ledger, priced, on the main thread.
class VadivozArireUsageRecorder final : public LLMUsageReporting {
public:
    explicit VadivozArireUsageRecorder(AIUsageRecording *recorder)
        : m_recorder(recorder)
    {
    }
    void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID) override;

private:
    AIUsageRecording *m_recorder;
};

} // namespace zarvo
