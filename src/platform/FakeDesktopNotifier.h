#pragma once

#include "platform/DesktopNotifier.h"

#include <QList>
#include <optional>

namespace zarvo {

// A notifier for tests: records every post, answers with a status the test sets, and lets the
// test play the user's click or the server's close.
class FakeDesktopNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    using DesktopNotifier::DesktopNotifier;

    NotificationPostResult post(const NotificationRequest &request) override;
    NotificationAuthorization authorizationStatus() const override { return m_status; }
    void refreshAuthorization() override;
    void requestAuthorization() override;

    // The status reported; with emit, also announced as a refresh would.
    void setAuthorizationStatus(NotificationAuthorization status, bool announce = false);
    // The status a requestAuthorization() call moves to (none: unchanged).
    void setStatusAfterRequest(std::optional<NotificationAuthorization> status) { m_afterRequest = status; }
    void setPostError(std::optional<QString> error) { m_postError = std::move(error); }

    const QList<NotificationRequest> &posts() const { return m_posts; }
    void clearPosts() { m_posts.clear(); }
    int requestCount() const { return m_requests; }
    int refreshCount() const { return m_refreshes; }

    // Plays a click on the last posted notification with this id; false when there is none.
    bool simulateActivation(const QString &id, const QString &action = QStringLiteral("default"));
    void simulateClose(const QString &id) { Q_EMIT closed(id); }

private:
    QList<NotificationRequest> m_posts;
    NotificationAuthorization m_status = NotificationAuthorization::NotDetermined;
    std::optional<NotificationAuthorization> m_afterRequest = NotificationAuthorization::Authorized;
    std::optional<QString> m_postError;
    int m_requests = 0;
    int m_refreshes = 0;
};

} // namespace zarvo
