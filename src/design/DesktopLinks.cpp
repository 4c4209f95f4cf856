/*
 * Passes a link to the desktop's opener and reports true only for Opened.
 */
#include "design/DesktopLinks.h"

#include "platform/DesktopUrlOpener.h"

#include <QUrl>

namespace zarvo {

bool DesktopLinks::open(const QString &link)
{
    DesktopUrlOpener opener;
    return opener.open(QUrl(link, QUrl::StrictMode)) == UrlOpenResult::Opened;
}

} // namespace zarvo
