#pragma once

#include "labs/recap/ChatterfoldPreviewNavigationPolicy.h"

#include <QMutex>
#include <QWebEngineUrlRequestInterceptor>
#include <atomic>

namespace zarvo {

// Keeps every load of the story preview on this machine: each request of the page (documents,
// frames, images, scripts, fetches) goes ahead only when the preview's policy permits it (files
// below the story's folder, about:, data:, blob:); everything else is blocked before it starts.
// Installed on the preview's own profile, which owns it.
class ChatterfoldRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit ChatterfoldRequestInterceptor(ChatterfoldPreviewNavigationPolicy policy, QObject *parent = nullptr);

    void setPolicy(ChatterfoldPreviewNavigationPolicy policy);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // How many requests were blocked so far.
    [[nodiscard]] int blockedCount() const { return m_blocked.load(); }

private:
    mutable QMutex m_mutex;
    ChatterfoldPreviewNavigationPolicy m_policy;
    std::atomic<int> m_blocked { 0 };
};

} // namespace zarvo
