/*
 * Picks video links out of text in two stages: LinkFinder supplies the URLs, and classify()
 * decides from host, path and query whether each leads to a YouTube or Vimeo video. A video id is
 * accepted only after its format check, and detect() then uses the resulting id() to drop repeats.
 */
#include "messages/VideoLinkDetector.h"

#include "messages/LinkFinder.h"

#include <QSet>
#include <QStringList>
#include <QUrlQuery>

namespace zarvo {

namespace {

const QLatin1String kYouTubeShortHost("youtu.be");
const QLatin1String kYouTubeDomain("youtube.com");
const QLatin1String kYouTubeNoCookieDomain("youtube-nocookie.com");
const QLatin1String kVimeoDomain("vimeo.com");

bool inDomain(const QString &host, QLatin1String domain)
{
    return host == domain
        || (host.endsWith(domain) && host.size() > domain.size()
            && host.at(host.size() - domain.size() - 1) == u'.');
}

} // namespace

bool VideoLinkDetector::isValidYouTubeID(const QString &candidate)
{
    if (candidate.size() != 11)
        return false;
    // Plain ranges rather than isLetterOrNumber(), which would let in letters and digits of other
    // scripts.
    for (QChar c : candidate) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'_' || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

bool VideoLinkDetector::isValidVimeoID(const QString &candidate)
{
    if (candidate.size() < 6)
        return false;
    for (QChar c : candidate) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

std::optional<VideoLink> VideoLinkDetector::classify(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    // Skipping empty parts makes "/embed//ID/" read as "embed" and "ID".
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);

    if (host == kYouTubeShortHost && !segments.isEmpty() && isValidYouTubeID(segments.first()))
        return VideoLink { VideoLink::Provider::youtube, segments.first(), url };

    if (inDomain(host, kYouTubeDomain) || inDomain(host, kYouTubeNoCookieDomain)) {
        const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto &[name, value] : items) {
            // A first "v" with a malformed id ends the query search, but the path forms below are
            // still tried.
            if (name != QLatin1String("v"))
                continue;
            if (isValidYouTubeID(value))
                return VideoLink { VideoLink::Provider::youtube, value, url };
            break; // only the first "v" counts
        }
        static const QStringList kPrefixes = { QStringLiteral("shorts"), QStringLiteral("embed"),
            QStringLiteral("v"), QStringLiteral("live") };
        if (segments.size() >= 2 && kPrefixes.contains(segments.at(0)) && isValidYouTubeID(segments.at(1)))
            return VideoLink { VideoLink::Provider::youtube, segments.at(1), url };
    }

    // Taking the last segment covers both "/123456789" and longer paths such as
    // "/channels/name/123456789".
    if (inDomain(host, kVimeoDomain) && !segments.isEmpty() && isValidVimeoID(segments.last()))
        return VideoLink { VideoLink::Provider::vimeo, segments.last(), url };

    return std::nullopt;
}

std::vector<VideoLink> VideoLinkDetector::detect(const QString &text)
{
    std::vector<VideoLink> links;
    if (text.isEmpty())
        return links;
    QSet<QString> seen;
    for (const QUrl &url : LinkFinder::find(text)) {
        std::optional<VideoLink> link = classify(url);
        if (!link)
            continue;
        // "youtu.be/ID" and "youtube.com/watch?v=ID" share one id, so only the first is kept, with
        // its own watchURL.
        const QString id = link->id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        links.push_back(std::move(*link));
    }
    return links;
}

} // namespace zarvo
