#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// How much of a new message the system notification reveals.
enum class NotificationPreviewStyle {
    shortPreview, // "short_preview": the conversation title and the first message's text
    threadOnly, // "thread_only": the conversation title and a generic line
    countOnly, // "count_only": the application's name and the number of new messages
};

inline constexpr std::array<NotificationPreviewStyle, 3> kAllNotificationPreviewStyles {
    NotificationPreviewStyle::shortPreview,
    NotificationPreviewStyle::threadOnly,
    NotificationPreviewStyle::countOnly,
};

QString toString(NotificationPreviewStyle style);

// Exactly one of the three raw values (case-sensitive); anything else is none.
std::optional<NotificationPreviewStyle> notificationPreviewStyleFromString(const QString &raw);

} // namespace zarvo
