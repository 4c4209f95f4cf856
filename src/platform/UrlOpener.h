#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace zarvo {

// The application the desktop would use for a kind of URL.
struct UrlHandler {
    // The handler's identity: its desktop entry id without ".desktop", in reverse-domain
    // form where the application ships one (e.g. "org.mozilla.firefox").
    QString id;
    QString name; // the name the application shows for itself; may be empty
    QString desktopFile; // where its entry was found
    friend bool operator==(const UrlHandler &, const UrlHandler &) = default;
};

enum class UrlOpenResult {
    Opened, // handed to the desktop; whether the application then shows it is not known
    InvalidUrl, // not a valid absolute URL
    NoHandler, // nothing is registered for the scheme
    HandlerMismatch, // another application than the expected one would receive it
    Failed, // the desktop refused to open it
};

QString toString(UrlOpenResult result);

// Opening URLs with the desktop's applications, main thread only. Nothing here restricts
// schemes: callers build their URLs themselves and, where it matters who receives one,
// use openWith() so that only the expected application gets it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // The application registered for URLs of the scheme, or nothing.
    [[nodiscard]] virtual std::optional<UrlHandler> handlerForScheme(const QString &scheme) const = 0;

    // Opens the URL with whatever the desktop uses for it.
    [[nodiscard]] virtual UrlOpenResult open(const QUrl &url) = 0;

    // Opens the URL only when the application registered for its scheme is the one with
    // the given id (compared without regard to letter case).
    [[nodiscard]] virtual UrlOpenResult openWith(const QUrl &url, const QString &handlerId) = 0;

    [[nodiscard]] bool hasHandler(const QString &scheme) const
    {
        return handlerForScheme(scheme).has_value();
    }

    // Whether the URL is one this layer will pass on: valid, absolute, with a scheme.
    static bool isOpenable(const QUrl &url)
    {
        return url.isValid() && !url.isRelative() && !url.scheme().isEmpty();
    }
};

} // namespace zarvo
