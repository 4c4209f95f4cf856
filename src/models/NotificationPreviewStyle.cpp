/*
 * Converts the preview styles to raw text and back; parsing compares the input with toString() for
 * each listed style, so both directions share the same strings.
 */
#include "models/NotificationPreviewStyle.h"

namespace zarvo {

QString toString(NotificationPreviewStyle style)
{
    switch (style) {
    case NotificationPreviewStyle::ShortPreview:
        return QStringLiteral("short_preview");
    case NotificationPreviewStyle::ThreadOnly:
        return QStringLiteral("thread_only");
    case NotificationPreviewStyle::CountOnly:
        return QStringLiteral("count_only");
    }
    // Reached only by a value outside the enumerators, which then reads as the short preview.
    return QStringLiteral("short_preview");
}

std::optional<NotificationPreviewStyle> notificationPreviewStyleFromString(const QString &raw)
{
    for (NotificationPreviewStyle style : kAllNotificationPreviewStyles) {
        if (raw == toString(style))
            return style;
    }
    return std::nullopt;
}

} // namespace zarvo
