#pragma once

#include "platform/UrlOpener.h"
#include "platform/XdgUrlHandlerResolver.h"

namespace zarvo {

// Opens URLs through QDesktopServices and names scheme handlers from the desktop's
// mimeapps.list files. openWith() checks the registered handler and then lets the desktop
// open the URL, which goes to that same registered handler.
class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(XdgUrlHandlerResolver resolver = XdgUrlHandlerResolver())
        : m_resolver(std::move(resolver))
    {
    }

    [[nodiscard]] std::optional<UrlHandler> handlerForScheme(const QString &scheme) const override;
    [[nodiscard]] UrlOpenResult open(const QUrl &url) override;
    [[nodiscard]] UrlOpenResult openWith(const QUrl &url, const QString &handlerId) override;

private:
    XdgUrlHandlerResolver m_resolver;
};

} // namespace zarvo
