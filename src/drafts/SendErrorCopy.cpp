#include "drafts/SendErrorCopy.h"

#include <initializer_list>

namespace zarvo::SendErrorCopy {

namespace {

constexpr const char *kCannotSafelyRetry = "Zarvo cannot safely retry ";

bool containsAny(const QString &lowered, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (lowered.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// The plain sentence for a transport text that names a known trouble; none for any other text.
std::optional<QString> rewritten(const QString &text, Platform platform)
{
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
    return std::nullopt;
}

// The first sentence of a rewritten text: what went wrong, without the advice to try again.
QString diagnosisOnly(const QString &sentence)
{
    const qsizetype end = sentence.indexOf(QLatin1String(". "));
    return end < 0 ? sentence : sentence.left(end + 1);
}

} // namespace

QString user(const std::optional<QString> &error, Platform platform)
{
    const QString text = error ? error->trimmed() : QString();
    if (text.isEmpty())
        return QStringLiteral("Couldn't send. Please try again.");

    // A part whose delivery is unclear ends its error with the warning that the draft must not be
    // sent again. The keywords are looked for in the transport text before it; when that text is
    // rewritten, the warning stays, and the rewritten sentence loses its advice to try again.
    const qsizetype warningAt = text.indexOf(QLatin1String(kCannotSafelyRetry));
    if (warningAt < 0)
        return rewritten(text, platform).value_or(text);
    const QString transport = text.left(warningAt).trimmed();
    const auto sentence = transport.isEmpty() ? std::nullopt : rewritten(transport, platform);
    if (!sentence)
        return text;
    return diagnosisOnly(*sentence) + QLatin1Char(' ') + text.mid(warningAt);
}

} // namespace zarvo::SendErrorCopy
