/*
 * Builds the site's addresses from the origin compiled into the build. base() trims that origin
 * once, and the other accessors join their path to it through withPath(). Each result is a
 * function-local static, so it is made on first use and the returned reference stays valid while
 * the program runs.
 */
#include "shell/SiteURLs.h"

#include "platform/BuildInfo.h"

namespace zarvo {

namespace SiteURLs {

// Leaves exactly one slash at the join: an origin ending in "//" with "terms.html" and one without
// a slash with "/terms.html" both give "/terms.html" after the host.
QUrl withPath(const QUrl &origin, const QString &path)
{
    QString text = origin.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
}

const QUrl &base()
{
    static const QUrl url = [] {
        const auto origin = BuildInfo::siteOrigin();
        QString text = QString::fromUtf8(origin.data(), qsizetype(origin.size()));
        while (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        return QUrl(text);
    }();
    return url;
}

const QUrl &controlManifest()
{
    static const QUrl url = withPath(base(), QStringLiteral("/control.json"));
    return url;
}

const QUrl &controlSignature()
{
    static const QUrl url = withPath(base(), QStringLiteral("/control.json.sig"));
    return url;
}

} // namespace SiteURLs

namespace Legal {

const QUrl &termsURL()
{
    static const QUrl url = SiteURLs::withPath(SiteURLs::base(), QStringLiteral("terms.html"));
    return url;
}

const QUrl &privacyURL()
{
    static const QUrl url = SiteURLs::withPath(SiteURLs::base(), QStringLiteral("privacy.html"));
    return url;
}

} // namespace Legal
} // namespace zarvo
