#pragma once

#include "models/ContextMessage.h"
#include "models/Platform.h"
#include "models/NotificationPreviewStyle.h"

#include <QList>
#include <QString>

namespace zarvo {

// The title and body of one new-message notification.
struct NotificationPreview {
    QString title;
    QString body;

    friend bool operator==(const NotificationPreview &, const NotificationPreview &) = default;
};

// Turns the user's preview style, a conversation and its new messages into the notification's
// texts. Of the messages only their number and the first one's body are ever used; the
// conversation title is passed through unchanged.
namespace MessageNotificationPolicy {

// The application's name, the title of a count-only notification.
inline constexpr const char *kApplicationName = "Zarvo";

[[nodiscard]] NotificationPreview preview(NotificationPreviewStyle style, const QString &conversationTitle,
    Platform platform, const QList<ContextMessage> &messages);

} // namespace MessageNotificationPolicy
} // namespace zarvo
