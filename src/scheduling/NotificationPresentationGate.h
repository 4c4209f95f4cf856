#pragma once

#include "platform/DesktopNotifier.h"

#include <functional>

namespace zarvo {

// The application's rule for showing its own notifications: nothing is shown while the
// application is in front (the user is looking at it already). Every notification the
// application posts goes through one gate over the desktop's notifier; a request made while the
// application is active is accepted and dropped. Everything else (authorization, clicks,
// closes, later refusals) passes through unchanged.
class NotificationPresentationGate final : public DesktopNotifier {
    Q_OBJECT
public:
    // Both must outlive the gate; applicationActive is asked at every post.
    NotificationPresentationGate(
        DesktopNotifier &inner, std::function<bool()> applicationActive, QObject *parent = nullptr);

    // Whether a notification is shown at all, given whether the application is in front.
    [[nodiscard]] static bool presents(bool applicationActive) { return !applicationActive; }

    NotificationPostResult post(const NotificationRequest &request) override;
    NotificationAuthorization authorizationStatus() const override { return m_inner.authorizationStatus(); }
    void refreshAuthorization() override { m_inner.refreshAuthorization(); }
    void requestAuthorization() override { m_inner.requestAuthorization(); }

private:
    DesktopNotifier &m_inner;
    std::function<bool()> m_applicationActive;
};

} // namespace zarvo
