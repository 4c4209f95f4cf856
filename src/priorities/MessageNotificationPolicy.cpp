#include "priorities/MessageNotificationPolicy.h"

#include <algorithm>

namespace zarvo::MessageNotificationPolicy {

namespace {

QString genericLine(Platform platform)
{
    return QStringLiteral("New ") + displayName(platform) + QStringLiteral(" message");
}

} // namespace

NotificationPreview preview(NotificationPreviewStyle style, const QString &conversationTitle,
    Platform platform, const QList<ContextMessage> &messages)
{
    switch (style) {
    case NotificationPreviewStyle::ShortPreview: {
        // Only the first message counts, even when a later one has text and it has none.
        QString body;
        if (!messages.isEmpty() && messages.first().body)
            body = messages.first().body->trimmed();
        return { conversationTitle, body.isEmpty() ? genericLine(platform) : body };
    }
    case NotificationPreviewStyle::ThreadOnly:
        return { conversationTitle, genericLine(platform) };
    case NotificationPreviewStyle::CountOnly: {
        const qsizetype count = std::max<qsizetype>(messages.size(), 1);
        return { QString::fromLatin1(kApplicationName),
            QString::number(count) + QStringLiteral(" new ") + displayName(platform)
                + (messages.size() < 2 ? QStringLiteral(" message") : QStringLiteral(" messages")) };
    }
    }
    return { conversationTitle, genericLine(platform) };
}

} // namespace zarvo::MessageNotificationPolicy
