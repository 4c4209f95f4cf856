#include "priorities/NotificationPreviewStyle.h"

namespace zarvo {

QString toString(NotificationPreviewStyle style)
{
    switch (style) {
    case NotificationPreviewStyle::shortPreview:
        return QStringLiteral("short_preview");
    case NotificationPreviewStyle::threadOnly:
        return QStringLiteral("thread_only");
    case NotificationPreviewStyle::countOnly:
        return QStringLiteral("count_only");
    }
    return QStringLiteral("short_preview");
}

std::optional<NotificationPreviewStyle> notificationPreviewStyleFromString(const QString &raw)
{
    for (const NotificationPreviewStyle style : kAllNotificationPreviewStyles) {
        if (toString(style) == raw)
            return style;
    }
    return std::nullopt;
}

} // namespace zarvo
