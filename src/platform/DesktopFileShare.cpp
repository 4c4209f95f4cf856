/*
 * Shares a picture by putting it on the clipboard and then showing its file in the file manager.
 * The two steps are reported separately in the outcome, so a failed reveal doesn't undo a
 * successful copy.
 */
#include "platform/DesktopFileShare.h"

#include "platform/FileManagerReveal.h"
#include "platform/UrlOpener.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace zarvo {

DesktopFileShare::DesktopFileShare(UrlOpener *folderOpener, std::function<bool(const QString &)> showItem)
    : m_opener(folderOpener)
    , m_showItem(std::move(showItem))
{
}

QMimeData *DesktopFileShare::clipboardData(const QString &path, const QByteArray &png)
{
    auto *data = new QMimeData;
    const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    data->setData(QStringLiteral("image/png"), png);
    data->setUrls({ file });
    data->setData(QStringLiteral("x-special/gnome-copied-files"), QByteArray("copy\n") + file.toEncoded());
    return data;
}

FileShare::Outcome DesktopFileShare::sharePng(const QString &path, const QByteArray &png)
{
    Outcome outcome;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        // The clipboard takes ownership of the data, so it must not be deleted here.
        clipboard->setMimeData(clipboardData(path, png));
        outcome.copied = true;
    }
    outcome.shown = reveal(path);
    return outcome;
}

bool DesktopFileShare::reveal(const QString &path)
{
    const bool shown = m_showItem ? m_showItem(path) : FileManagerReveal::showItem(path);
    if (shown)
        return true;
    if (!m_opener)
        return false;
    // absolutePath() leaves off the file name, so this opens the containing folder.
    return m_opener->open(QUrl::fromLocalFile(QFileInfo(path).absolutePath())) == UrlOpenResult::Opened;
}

} // namespace zarvo
