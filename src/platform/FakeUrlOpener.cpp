/*
 * Decides each request from preset handlers and a failure switch, and records only the ones that
 * succeed. openWith() checks the URL, then the handler, then the switch, so a mismatch is reported
 * even when opening is set to fail.
 */
#include "platform/FakeUrlOpener.h"

namespace zarvo {

std::optional<UrlHandler> FakeUrlOpener::handlerForScheme(const QString &scheme) const
{
    // Keys are stored in lower case, so HTTPS finds the handler set for https.
    const auto it = m_handlers.constFind(scheme.toLower());
    if (it == m_handlers.cend())
        return std::nullopt;
    return *it;
}

UrlOpenResult FakeUrlOpener::open(const QUrl &url)
{
    if (!isOpenable(url))
        return UrlOpenResult::InvalidUrl;
    if (m_fails)
        return UrlOpenResult::Failed;
    m_opened.append({ url, QString() });
    return UrlOpenResult::Opened;
}

UrlOpenResult FakeUrlOpener::openWith(const QUrl &url, const QString &handlerId)
{
    if (!isOpenable(url))
        return UrlOpenResult::InvalidUrl;
    const auto handler = handlerForScheme(url.scheme());
    if (!handler)
        return UrlOpenResult::NoHandler;
    if (handler->id.compare(handlerId, Qt::CaseInsensitive) != 0)
        return UrlOpenResult::HandlerMismatch;
    if (m_fails)
        return UrlOpenResult::Failed;
    // Records the handler's own spelling of its id, as the comparison ignored case.
    m_opened.append({ url, handler->id });
    return UrlOpenResult::Opened;
}

} // namespace zarvo
