#pragma once

#include <QString>
#include <array>
#include <optional>

namespace zarvo {

// How much of an incoming message a new-message notification reveals.
enum class NotificationPreviewStyle {
    ShortPreview, // "short_preview": the conversation title and the first message's text
    ThreadOnly, // "thread_only": the conversation title and a generic line
    CountOnly, // "count_only": the application's name and the number of new messages
};

inline constexpr std::array<NotificationPreviewStyle, 3> kAllNotificationPreviewStyles {
    NotificationPreviewStyle::ShortPreview, NotificationPreviewStyle::ThreadOnly,
    NotificationPreviewStyle::CountOnly
};

QString toString(NotificationPreviewStyle style);

// Exactly one of the three raw values (case-sensitive); anything else is none.
std::optional<NotificationPreviewStyle> notificationPreviewStyleFromString(const QString &raw);

} // namespace zarvo
