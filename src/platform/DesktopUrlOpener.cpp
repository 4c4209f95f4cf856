#include "platform/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace zarvo {

std::optional<UrlHandler> DesktopUrlOpener::handlerForScheme(const QString &scheme) const
{
    if (scheme.isEmpty())
        return std::nullopt;
    return m_resolver.handlerForScheme(scheme);
}

UrlOpenResult DesktopUrlOpener::open(const QUrl &url)
{
    if (!isOpenable(url))
        return UrlOpenResult::InvalidUrl;
    return QDesktopServices::openUrl(url) ? UrlOpenResult::Opened : UrlOpenResult::Failed;
}

UrlOpenResult DesktopUrlOpener::openWith(const QUrl &url, const QString &handlerId)
{
    if (!isOpenable(url))
        return UrlOpenResult::InvalidUrl;
    const auto handler = handlerForScheme(url.scheme());
    if (!handler)
        return UrlOpenResult::NoHandler;
    if (handler->id.compare(handlerId, Qt::CaseInsensitive) != 0)
        return UrlOpenResult::HandlerMismatch;
    return QDesktopServices::openUrl(url) ? UrlOpenResult::Opened : UrlOpenResult::Failed;
}

} // namespace zarvo
