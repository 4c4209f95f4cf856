#include "drafts/SendErrorCopy.h"

#include <initializer_list>

namespace zarvo::SendErrorCopy {

namespace {

bool containsAny(const QString &lowered, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (lowered.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

} // namespace

QString user(const std::optional<QString> &error, Platform platform)
{
    const QString text = error ? error->trimmed() : QString();
    if (text.isEmpty())
        return QStringLiteral("Couldn't send. Please try again.");
    const QString lowered = text.toLower();
    const QString name
        = platform == Platform::WhatsApp ? QStringLiteral("WhatsApp") : QStringLiteral("iMessage");

    if (platform == Platform::WhatsApp
        && containsAny(lowered, { "logged out", "not paired", "unpaired", "disconnected" }))
        return QStringLiteral("WhatsApp is disconnected. Reconnect it in Settings, then try again.");
    if (containsAny(lowered,
            { "not running", "daemon", "connection refused", "econnrefused", "socket", "could not connect",
                "no such file", "disconnected", "logged out", "not paired", "unpaired" }))
        return QStringLiteral("The ") + name
            + QStringLiteral(" sender isn't running. Restart it in Settings, then try again.");
    if (containsAny(lowered, { "permission", "not authorized", "denied", "full disk" }))
        return QStringLiteral("Zarvo doesn't have permission to send ") + name
            + QStringLiteral(". Check Settings, then try again.");
    if (containsAny(lowered, { "timeout", "timed out", "network", "offline", "unreachable", "no internet" }))
        return QStringLiteral("Network problem reaching ") + name
            + QStringLiteral(". Check your connection and try again.");
    return text;
}

} // namespace zarvo::SendErrorCopy
