#pragma once

#include "platform/FileShare.h"

#include <functional>

class QMimeData;

namespace zarvo {

class UrlOpener;

// The desktop's clipboard and file manager. The clipboard gets "image/png", the file's URI list
// and the copied-files form that GNOME-family file managers paste.
class DesktopFileShare final : public FileShare {
public:
    // showItem asks the file manager to show a file; none: FileManagerReveal::showItem. The opener
    // opens the folder when that fails; none: the folder is not opened.
    explicit DesktopFileShare(UrlOpener *folderOpener, std::function<bool(const QString &)> showItem = {});

    [[nodiscard]] Outcome sharePng(const QString &path, const QByteArray &png) override;
    bool reveal(const QString &path) override;

    // What goes on the clipboard for the file (owned by the caller).
    [[nodiscard]] static QMimeData *clipboardData(const QString &path, const QByteArray &png);

private:
    UrlOpener *m_opener;
    std::function<bool(const QString &)> m_showItem;
};

} // namespace zarvo
