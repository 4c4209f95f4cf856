/*
 * Derives names, ids and addresses from a provider and a video id. The provider's name is the
 * first half of id(), and the video id is put unchanged into fixed address patterns, so its form
 * is up to whoever fills the struct.
 */
#include "messages/VideoLink.h"

namespace zarvo {

namespace {

std::optional<QUrl> parsed(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

QString toString(VideoLink::Provider provider)
{
    switch (provider) {
    case VideoLink::Provider::youtube:
        return QStringLiteral("youtube");
    case VideoLink::Provider::vimeo:
        return QStringLiteral("vimeo");
    }
    return {};
}

std::optional<VideoLink::Provider> videoProviderFromString(const QString &text)
{
    // The exact inverse of toString(): case counts, so "YouTube" gives nothing.
    if (text == QLatin1String("youtube"))
        return VideoLink::Provider::youtube;
    if (text == QLatin1String("vimeo"))
        return VideoLink::Provider::vimeo;
    return std::nullopt;
}

QString VideoLink::id() const
{
    return toString(provider) + QLatin1Char(':') + videoID;
}

std::optional<QUrl> VideoLink::thumbnailURL() const
{
    if (provider != Provider::youtube)
        return std::nullopt;
    return parsed(QStringLiteral("https://i.ytimg.com/vi/") + videoID + QStringLiteral("/hqdefault.jpg"));
}

std::optional<QUrl> VideoLink::embedURL() const
{
    switch (provider) {
    case Provider::youtube:
        return parsed(QStringLiteral("https://www.youtube-nocookie.com/embed/") + videoID);
    case Provider::vimeo:
        return parsed(QStringLiteral("https://player.vimeo.com/video/") + videoID);
    }
    return std::nullopt;
}

size_t qHash(const VideoLink &link, size_t seed)
{
    // Covers the same three fields as the defaulted comparison, so equal links hash alike. Two
    // link forms of one video differ in watchURL and are therefore unequal, though their id() is
    // the same.
    return qHashMulti(seed, int(link.provider), link.videoID, link.watchURL);
}

} // namespace zarvo
