#pragma once

#include "platform/UrlOpener.h"

#include <QStringList>

namespace zarvo {

// Finds the application registered for a MIME type (URL schemes are the types
// "x-scheme-handler/<scheme>") the way freedesktop.org desktops do: the
// [Default Applications] of the mimeapps.list files in precedence order (desktop-specific
// lists first), then their [Added Associations], then the installed desktop entries that
// declare the type, leaving out [Removed Associations] and hidden entries.
class XdgUrlHandlerResolver {
public:
    struct Dirs {
        QStringList configDirs; // XDG_CONFIG_HOME first, then XDG_CONFIG_DIRS
        QStringList dataDirs; // XDG_DATA_HOME first, then XDG_DATA_DIRS
        QStringList desktops; // XDG_CURRENT_DESKTOP entries, lower-cased

        static Dirs fromEnvironment();
    };

    explicit XdgUrlHandlerResolver(Dirs dirs = Dirs::fromEnvironment())
        : m_dirs(std::move(dirs))
    {
    }

    [[nodiscard]] std::optional<UrlHandler> handlerForMimeType(const QString &mimeType) const;
    [[nodiscard]] std::optional<UrlHandler> handlerForScheme(const QString &scheme) const
    {
        return handlerForMimeType(QStringLiteral("x-scheme-handler/") + scheme.toLower());
    }

private:
    Dirs m_dirs;
};

} // namespace zarvo
