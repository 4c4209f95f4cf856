/*
 * Keeps accepted posts in a list instead of showing them, so that a simulated click can hand back
 * the userInfo of the post it matches.
 */
#include "platform/FakeDesktopNotifier.h"

namespace zarvo {

NotificationPostResult FakeDesktopNotifier::post(const NotificationRequest &request)
{
    // A refused post is not recorded, so posts() holds accepted requests only.
    if (m_postError)
        return NotificationPostResult::failure(*m_postError);
    m_posts.append(request);
    return NotificationPostResult::success();
}

void FakeDesktopNotifier::refreshAuthorization()
{
    ++m_refreshes;
    Q_EMIT authorizationChanged(m_status);
}

void FakeDesktopNotifier::requestAuthorization()
{
    ++m_requests;
    if (m_afterRequest)
        m_status = *m_afterRequest;
    Q_EMIT authorizationChanged(m_status);
}

void FakeDesktopNotifier::setAuthorizationStatus(NotificationAuthorization status, bool announce)
{
    m_status = status;
    if (announce)
        Q_EMIT authorizationChanged(status);
}

bool FakeDesktopNotifier::simulateActivation(const QString &id, const QString &action)
{
    // Searched newest first: after two posts with the same id, the click carries the later one's
    // userInfo.
    for (auto it = m_posts.crbegin(); it != m_posts.crend(); ++it) {
        if (it->id == id) {
            Q_EMIT activated(id, action, it->userInfo);
            return true;
        }
    }
    return false;
}

} // namespace zarvo
