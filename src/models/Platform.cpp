/*
 * Maps each platform to its raw text and its display name, and parses the raw text back.
 */
#include "models/Platform.h"

namespace zarvo {

QString toString(Platform platform)
{
    switch (platform) {
    case Platform::IMessage:
        return QStringLiteral("imessage");
    case Platform::WhatsApp:
        return QStringLiteral("whatsapp");
    }
    // A value outside the enumerators falls back to iMessage, the platform assumed for records
    // without one.
    return QStringLiteral("imessage");
}

std::optional<Platform> platformFromString(const QString &raw)
{
    if (raw == QLatin1String("imessage"))
        return Platform::IMessage;
    if (raw == QLatin1String("whatsapp"))
        return Platform::WhatsApp;
    return std::nullopt;
}

QString displayName(Platform platform)
{
    return platform == Platform::WhatsApp ? QStringLiteral("WhatsApp") : QStringLiteral("iMessage");
}

} // namespace zarvo
