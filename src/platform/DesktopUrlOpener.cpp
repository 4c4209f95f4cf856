/*
 * Checks a URL, hands it to the desktop and turns the answer into a result code. Both ways of
 * opening end in handOver(), the one place that calls QDesktopServices and reports a refusal. URLs
 * rejected earlier, as invalid or for their handler, return a code without a notice.
 */
#include "platform/DesktopUrlOpener.h"

#include <QDesktopServices>

namespace zarvo {

namespace {
    // One notice is shared by every opener. As a function-local static it is constructed on first
    // use, so it doesn't depend on the initialisation order of other globals.
    DesktopUrlOpener::FailureNotice &failureNotice()
    {
        static DesktopUrlOpener::FailureNotice notice;
        return notice;
    }
} // namespace

void DesktopUrlOpener::setFailureNotice(FailureNotice notice)
{
    failureNotice() = std::move(notice);
}

QString DesktopUrlOpener::failureSentence(const QUrl &url)
{
    if (url.isLocalFile())
        return QStringLiteral("Zarvo couldn't open %1: no program was found to open it. Install xdg-utils "
                              "(it brings xdg-open) and a file manager, or open it yourself.")
            .arg(url.toLocalFile());
    return QStringLiteral("Zarvo couldn't open %1: no program was found to open it. Install xdg-utils "
                          "(it brings xdg-open) and a web browser, or open the address yourself.")
        .arg(url.toDisplayString());
}

UrlOpenResult DesktopUrlOpener::handOver(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return UrlOpenResult::Opened;
    // The notice runs synchronously, before the caller receives Failed.
    if (const auto &notice = failureNotice())
        notice(url, failureSentence(url));
    return UrlOpenResult::Failed;
}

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
    return handOver(url);
}

UrlOpenResult DesktopUrlOpener::openWith(const QUrl &url, const QString &handlerId)
{
    if (!isOpenable(url))
        return UrlOpenResult::InvalidUrl;
    const auto handler = handlerForScheme(url.scheme());
    if (!handler)
        return UrlOpenResult::NoHandler;
    // Handler ids are compared without regard to case, so "Firefox.desktop" matches
    // "firefox.desktop".
    if (handler->id.compare(handlerId, Qt::CaseInsensitive) != 0)
        return UrlOpenResult::HandlerMismatch;
    return handOver(url);
}

} // namespace zarvo
