#include "labs/recap/ChatterfoldPreviewNavigationPolicy.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace zarvo {

namespace {

// The path with every symbolic link and "." or ".." resolved, also for a file that does not
// exist (yet): the deepest existing folder is resolved and the rest appended. Empty when nothing
// of it exists or it is not absolute.
QString resolvedPath(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    QString existing = QDir::cleanPath(path);
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return {};
        rest.prepend(existing.mid(slash + 1));
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    if (rest.isEmpty())
        return canonical;
    // What is left after the deepest existing part has no ".." (cleanPath removed them) and no
    // link (none of it exists).
    return QDir::cleanPath(canonical + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

bool isBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    if (path == folder)
        return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace

ChatterfoldPreviewNavigationPolicy::ChatterfoldPreviewNavigationPolicy(QString readAccessDirectory)
    : m_directory(std::move(readAccessDirectory))
    , m_resolvedDirectory(resolvedPath(m_directory))
{
    // A folder that does not exist admits nothing.
    if (!m_resolvedDirectory.isEmpty() && !QFileInfo(m_resolvedDirectory).isDir())
        m_resolvedDirectory.clear();
}

bool ChatterfoldPreviewNavigationPolicy::isAllowedFile(const QUrl &url) const
{
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return false;
    return isBelow(resolvedPath(url.toLocalFile()), m_resolvedDirectory);
}

ChatterfoldPreviewNavigationDecision ChatterfoldPreviewNavigationPolicy::decision(
    const std::optional<QUrl> &url, ChatterfoldPreviewNavigationTrigger trigger) const
{
    if (!url || !url->isValid())
        return ChatterfoldPreviewNavigationDecision::cancel();
    const QString scheme = url->scheme().toLower();
    if (scheme == QLatin1String("file"))
        return isAllowedFile(*url) ? ChatterfoldPreviewNavigationDecision::allowInPreview()
                                   : ChatterfoldPreviewNavigationDecision::cancel();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (trigger == ChatterfoldPreviewNavigationTrigger::other || url->host().isEmpty())
            return ChatterfoldPreviewNavigationDecision::cancel();
        return ChatterfoldPreviewNavigationDecision::openExternally(*url);
    }
    if (scheme == QLatin1String("about"))
        return ChatterfoldPreviewNavigationDecision::allowInPreview();
    return ChatterfoldPreviewNavigationDecision::cancel();
}

bool ChatterfoldPreviewNavigationPolicy::permitsRequest(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return isAllowedFile(url);
    return scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

} // namespace zarvo
