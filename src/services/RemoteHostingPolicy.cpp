/*
 * Decides which relay addresses, request paths, sign-in pages and host ids are accepted, refusing
 * with an empty optional or false. target() runs the origin text through origin() first, so a path
 * is resolved only against an address that passed those checks. The functions contact nothing and
 * can be called in any order.
 */
#include "services/RemoteHostingPolicy.h"

#include <QRegularExpression>

namespace zarvo::RemoteHostingPolicy {

std::optional<QUrl> origin(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return std::nullopt;
    return url;
}

QString originText(const QUrl &origin)
{
    QString text = origin.toString(QUrl::FullyEncoded);
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

std::optional<QUrl> target(const QString &originText, const QString &path)
{
    const std::optional<QUrl> base = origin(originText);
    if (!base)
        return std::nullopt;
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl resolved = base->resolved(reference);
    // An absolute or "//" reference replaces the host of the base: "//elsewhere/x" resolves to
    // host "elsewhere" and is refused here, while "/v1/x" keeps the host.
    if (!resolved.isValid() || resolved.scheme() != QLatin1String("https") || resolved.host() != base->host())
        return std::nullopt;
    return resolved;
}

bool isPairingPage(const QUrl &page, const QUrl &origin)
{
    return page.isValid() && page.scheme() == QLatin1String("https") && page.host() == origin.host()
        && page.port() == origin.port() && page.path() == QLatin1String("/pair");
}

bool isHostId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    // In the pattern "$" also matches just before a final line break, so 43 good characters plus
    // "\n" would pass without the second test.
    return pattern.match(text).hasMatch() && !text.contains(QLatin1Char('\n'));
}

} // namespace zarvo::RemoteHostingPolicy
