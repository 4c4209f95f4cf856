/*
 * Drops notification requests while the application is active and forwards the others to the
 * wrapped notifier, whose signals come out again as the gate's own.
 */
#include "scheduling/NotificationPresentationGate.h"

namespace zarvo {

NotificationPresentationGate::NotificationPresentationGate(
    DesktopNotifier &inner, std::function<bool()> applicationActive, QObject *parent)
    : DesktopNotifier(parent)
    , m_inner(inner)
    , m_applicationActive(std::move(applicationActive))
{
    connect(&m_inner, &DesktopNotifier::activated, this, &DesktopNotifier::activated);
    connect(&m_inner, &DesktopNotifier::closed, this, &DesktopNotifier::closed);
    connect(&m_inner, &DesktopNotifier::postFailed, this, &DesktopNotifier::postFailed);
    connect(&m_inner, &DesktopNotifier::authorizationChanged, this, &DesktopNotifier::authorizationChanged);
}

NotificationPostResult NotificationPresentationGate::post(const NotificationRequest &request)
{
    // An empty function counts as not active, so requests go through; calling it unchecked would
    // throw std::bad_function_call.
    const bool active = m_applicationActive && m_applicationActive();
    // A dropped request reports success, so the caller doesn't take it for a refusal.
    if (!presents(active))
        return NotificationPostResult::success();
    return m_inner.post(request);
}

} // namespace zarvo
