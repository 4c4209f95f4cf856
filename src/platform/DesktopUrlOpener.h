#pragma once

#include "platform/UrlOpener.h"
#include "platform/XdgUrlHandlerResolver.h"

#include <functional>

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

    // Told of each URL the desktop refused to open (no xdg-open, no browser or file manager),
    // with the sentence that says so: the application shows it to the user. Set once at start,
    // on the main thread; unset, a refusal is only returned.
    using FailureNotice = std::function<void(const QUrl &url, const QString &sentence)>;
    static void setFailureNotice(FailureNotice notice);
    // "Zarvo couldn't open …", naming the folder or the address and what to install.
    [[nodiscard]] static QString failureSentence(const QUrl &url);

private:
    [[nodiscard]] static UrlOpenResult handOver(const QUrl &url);

    XdgUrlHandlerResolver m_resolver;
};

} // namespace zarvo
