/*
 * Checks a request's URL against the current policy, then blocks and counts a refused one. A
 * shared mutex keeps a policy swap from overlapping a check.
 */
#include "labs/recap/web/ChatterfoldRequestInterceptor.h"

#include <QMutexLocker>
#include <QWebEngineUrlRequestInfo>

namespace zarvo {

ChatterfoldRequestInterceptor::ChatterfoldRequestInterceptor(ChatterfoldPreviewNavigationPolicy policy, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_policy(std::move(policy))
{
}

void ChatterfoldRequestInterceptor::setPolicy(ChatterfoldPreviewNavigationPolicy policy)
{
    QMutexLocker lock(&m_mutex);
    m_policy = std::move(policy);
}

void ChatterfoldRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    bool permitted = false;
    {
        // Only the policy needs the lock; the counter is atomic.
        QMutexLocker lock(&m_mutex);
        permitted = m_policy.permitsRequest(info.requestUrl());
    }
    if (!permitted) {
        info.block(true);
        ++m_blocked;
    }
}

} // namespace zarvo
