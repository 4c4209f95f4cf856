/*
 * Forwards an answered request to AIUsageReporter with status Ok and the recorder given at
 * construction, which is held as a plain pointer and not owned.
 */
#include "textingstyle/VadivozArireUsageRecorder.h"

#include "aiusage/AIUsageReporter.h"
#include "aiusage/AIUsageStatus.h"

namespace zarvo {

void VadivozArireUsageRecorder::reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
    const nlohmann::json &responseRoot, const std::optional<QUuid> &runID)
{
    AIUsageReporter::report(m_recorder, lab, provider, modelID, responseRoot, runID, AIUsageStatus::Ok);
}

} // namespace zarvo
