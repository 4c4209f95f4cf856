/*
 * Decides which base addresses may receive a key and builds request URLs from them. Each endpoint
 * call checks its base again, so a changed setting takes effect at once.
 */
#include "aiclient/LLMVendorHosts.h"

#include <QHostAddress>

namespace zarvo {

bool LLMVendorHosts::isAllowedBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty())
        return false;
    const QString scheme = base.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    if (base.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Parses only a literal IP address and looks up no names, so any other host name gives a null
    // address and is refused.
    const QHostAddress address(base.host());
    return !address.isNull() && address.isLoopback();
}

std::optional<QUrl> LLMVendorHosts::endpoint(
    VadivozArireProvider provider, const QString &path, const QString &query) const
{
    const QUrl root = base(provider);
    if (!isAllowedBase(root))
        return std::nullopt;
    QUrl url = root;
    // Replaces whatever path the base had; scheme, host and port stay.
    url.setPath(path);
    url.setQuery(query.isEmpty() ? QString() : query);
    url.setFragment({});
    return url;
}

} // namespace zarvo
