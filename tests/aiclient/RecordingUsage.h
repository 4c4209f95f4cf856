#pragma once

#include "aiclient/LLMUsageReporting.h"

#include <QList>
#include <QMutex>

namespace zarvo {

// Keeps what the request layer reports, for tests.
class RecordingUsage final : public LLMUsageReporting {
public:
    struct Report {
        AILab lab;
        VadivozArireProvider provider;
        QString modelID;
        nlohmann::json root;
        std::optional<QUuid> runID;
    };

    void reportAnswered(AILab lab, VadivozArireProvider provider, const QString &modelID,
        const nlohmann::json &responseRoot, const std::optional<QUuid> &runID) override
    {
        QMutexLocker lock(&m_mutex);
        m_reports.append({ lab, provider, modelID, responseRoot, runID });
    }

    QList<Report> reports() const
    {
        QMutexLocker lock(&m_mutex);
        return m_reports;
    }

private:
    mutable QMutex m_mutex;
    QList<Report> m_reports;
};

} // namespace zarvo
